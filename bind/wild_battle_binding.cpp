#include "wild_battle_binding.h"

#include "play/wild_battle_controller.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"

namespace xy::bind {

using Phase = LoopState::Phase;

WildBattleBinding::WildBattleBinding(play::WildBattleController& loop, ui::WindowRegistry& windows,
                                     QObject* parent)
    : QObject(parent), m_loop(loop), m_model(loop.Model()) {
    connect(&windows, &ui::WindowRegistry::windowCreated, this,
            &WildBattleBinding::OnWindowCreated);
    connect(&windows, &ui::WindowRegistry::windowAboutToBeDestroyed, this,
            [this](ui::WindowKind kind) {
                if (kind != ui::WindowKind::WildBattle)
                    return;
                // The window is being torn down: it is shown nothing more.
                m_window = nullptr;
                m_model.SetViewOpen(false);
            });
    connect(&m_model, &WildBattleModel::slotsChanged, this, &WildBattleBinding::ShowSlots);
    connect(&m_model, &WildBattleModel::choiceChanged, this, &WildBattleBinding::ShowChoice);
    connect(&m_model.Loop(), &LoopState::changed, this, &WildBattleBinding::ShowPhase);
    if (ui::WildBattleWindow* window = windows.WildBattle())
        OnWindowCreated(ui::WindowKind::WildBattle, window);
}

void WildBattleBinding::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::WildBattle)
        return;
    auto* wild = static_cast<ui::WildBattleWindow*>(window);
    m_window = wild;
    connect(wild, &ui::WildBattleWindow::startClicked, &m_loop,
            &play::WildBattleController::StartOrStop);
    connect(wild, &ui::WildBattleWindow::monsterChosen, &m_model, &WildBattleModel::ChooseMonster);
    connect(wild, &ui::WildBattleWindow::skillChosen, &m_model, &WildBattleModel::ChooseSkill);
    // A new window starts empty; a loop that is only finishing its battle leaves it as designed.
    m_model.SetViewOpen(true);
    const bool running = m_model.Loop().IsRunning();
    wild->SetRunning(running);
    wild->SetChoiceLocked(running);
}

void WildBattleBinding::ShowSlots() {
    if (m_window != nullptr)
        m_window->ShowSlots(m_model.MonsterSlots(), m_model.SkillSlots());
}

void WildBattleBinding::ShowChoice() {
    const WildBattleChoice choice = m_model.Choice();
    if (m_window != nullptr)
        m_window->ShowChoice(choice.monsterIndex, choice.skillIndex);
}

// The caption follows the run switch at once; the choices stay locked until the battle in
// progress has finished.
void WildBattleBinding::ShowPhase(Phase phase) {
    if (m_window == nullptr)
        return;
    m_window->SetRunning(phase == Phase::Running);
    m_window->SetChoiceLocked(phase != Phase::Idle);
}

} // namespace xy::bind
