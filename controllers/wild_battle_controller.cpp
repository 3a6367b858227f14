#include "wild_battle_controller.h"

#include "ui/captions.h"
#include "ui/controls/item_list.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QGroupBox>
#include <QPushButton>

namespace xy::app {

WildBattleController::WildBattleController(RunContext& ctx, ui::WindowRegistry& windows,
                                           StatusLog& log, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_windows(windows), m_log(log), m_runner(ctx) {
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &WildBattleController::OnWindowCreated);
    connect(&m_runner, &LoopRunner::loopStopped, this, &WildBattleController::loopStopped);
    if (ui::WildBattleWindow* window = m_windows.WildBattle())
        OnWindowCreated(ui::WindowKind::WildBattle, window);
}

WildBattleController::~WildBattleController() = default;

void WildBattleController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::WildBattle)
        return;
    auto* wild = static_cast<ui::WildBattleWindow*>(window);
    {
        std::lock_guard lock(m_listsMutex);
        m_monsters = wild->MonsterList();
        m_skills = wild->SkillList();
    }
    connect(wild->StartButton(), &QPushButton::clicked, this,
            &WildBattleController::OnWildStartClicked);
    connect(wild, &ui::ClientWindow::aboutToBeDestroyed, this, &WildBattleController::OnWindowGone);
}

void WildBattleController::OnWindowGone() {
    std::lock_guard lock(m_listsMutex);
    m_monsters = nullptr;
    m_skills = nullptr;
}

void WildBattleController::OnWildStartClicked() {
    ui::WildBattleWindow* window = m_windows.WildBattle();
    if (window == nullptr)
        return;
    QPushButton* button = window->StartButton();
    if (button->text() != ui::captions::Start4()) {
        // The stop request: the battle in progress finishes first.
        button->setText(ui::captions::Start4());
        m_runner.RequestStop();
        return;
    }
    button->setText(ui::captions::Stop4());
    if (window->MonsterList()->CurrentText().isEmpty() ||
        window->SkillList()->CurrentText().isEmpty()) {
        button->setText(ui::captions::Start4());
        return;
    }
    window->MonsterBox()->setEnabled(false);
    window->SkillBox()->setEnabled(false);
    m_ctx.automation.stepDelay.store(kWildStepDelay);
    m_runner.Start(
        {.run = [this](RunControl& run) { return RunWildBattle(run, m_log, ReadChoice()); },
         .stopped = [this] { RestoreIdleWindow(); }});
}

WildChoice WildBattleController::ReadChoice() const {
    std::lock_guard lock(m_listsMutex);
    WildChoice choice;
    // The lists keep a copy of their slots under a lock of their own for readers on other
    // threads; neither lock waits for the window thread.
    if (m_monsters != nullptr) {
        choice.monsterIndex = m_monsters->CurrentSlot();
        choice.monsterText = GbkFromQString(m_monsters->CurrentText());
    }
    if (m_skills != nullptr) {
        choice.skillIndex = m_skills->CurrentSlot();
        choice.skillText = GbkFromQString(m_skills->CurrentText());
    }
    return choice;
}

// After the player's stop, the over-use stop, or a choice without codes.
void WildBattleController::RestoreIdleWindow() {
    m_ctx.automation.stepDelay.store(0);
    ui::WildBattleWindow* window = m_windows.WildBattle();
    if (window == nullptr)
        return;
    window->MonsterBox()->setEnabled(true);
    window->SkillBox()->setEnabled(true);
    window->StartButton()->setText(ui::captions::Start4());
}

} // namespace xy::app
