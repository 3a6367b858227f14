#include "wild_battle_controller.h"

#include "auto/start_refusal.h"
#include "ui/main_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

namespace xy::controllers {

using Phase = LoopState::Phase;

WildBattleController::WildBattleController(RunContext& ctx, WildBattleModel& model,
                                           ui::WindowRegistry& windows, StatusLog& log,
                                           QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_windows(windows), m_log(log),
      m_runner(ctx, &model.Loop()) {
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &WildBattleController::OnWindowCreated);
    connect(&m_windows, &ui::WindowRegistry::windowAboutToBeDestroyed, this,
            [this](ui::WindowKind kind) {
                if (kind != ui::WindowKind::WildBattle)
                    return;
                // The window is being torn down: it is shown nothing more.
                m_window = nullptr;
                // m_window is cleared before this call, so whatever the model signals in response
                // finds no window to draw on.
                m_model.SetViewOpen(false);
            });
    connect(&m_model, &WildBattleModel::slotsChanged, this, &WildBattleController::ShowSlots);
    connect(&m_model, &WildBattleModel::choiceChanged, this, &WildBattleController::ShowChoice);
    connect(&m_model.Loop(), &LoopState::changed, this, &WildBattleController::ShowPhase);
    connect(&m_runner, &LoopRunner::loopStopped, this, &WildBattleController::loopStopped);
    // The window may already exist when this controller is built. Its windowCreated signal has
    // then passed, so the handler is called by hand.
    if (ui::WildBattleWindow* window = m_windows.WildBattle())
        OnWindowCreated(ui::WindowKind::WildBattle, window);
}

WildBattleController::~WildBattleController() = default;

// The kind check is what makes the static_cast valid. The connections belong to one window and end
// when it is destroyed, so a reopened window has them made anew here.
void WildBattleController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::WildBattle)
        return;
    auto* wild = static_cast<ui::WildBattleWindow*>(window);
    m_window = wild;
    connect(wild, &ui::WildBattleWindow::startClicked, this, &WildBattleController::StartOrStop);
    connect(wild, &ui::WildBattleWindow::monsterChosen, &m_model, &WildBattleModel::ChooseMonster);
    connect(wild, &ui::WildBattleWindow::skillChosen, &m_model, &WildBattleModel::ChooseSkill);
    // A new window starts empty; a loop that is only finishing its battle leaves it as designed.
    m_model.SetViewOpen(true);
    const bool running = m_model.Loop().IsRunning();
    wild->SetRunning(running);
    wild->SetChoiceLocked(running);
}

void WildBattleController::ShowSlots() {
    if (m_window != nullptr)
        m_window->ShowSlots(m_model.MonsterSlots(), m_model.SkillSlots());
}

void WildBattleController::ShowChoice() {
    const WildBattleChoice choice = m_model.Choice();
    if (m_window != nullptr)
        m_window->ShowChoice(choice.monsterIndex, choice.skillIndex);
}

// The caption follows the run switch at once; the choices stay locked until the battle in
// progress has finished.
void WildBattleController::ShowPhase(Phase phase) {
    if (m_window == nullptr)
        return;
    m_window->SetRunning(phase == Phase::Running);
    m_window->SetChoiceLocked(phase != Phase::Idle);
}

void WildBattleController::StartOrStop() {
    if (m_window == nullptr)
        return;
    if (m_model.Loop().IsRunning()) {
        // The stop request: the battle in progress finishes first.
        m_runner.RequestStop();
        return;
    }
    const WildBattleChoice choice = m_model.Choice();
    if (choice.monsterText.isEmpty() || choice.skillText.isEmpty())
        return;
    if (RefuseStartWhileDisconnected(m_ctx.automation, m_log))
        return;
    m_ctx.automation.stepDelay.store(kWildStepDelay);
    m_lastChoice = ReadChoice();
    m_log.LoopRunning(ActivityLoop::Wild, QStringLiteral("正在刷野中...."));
    m_runner.Start(
        {.run = [this](RunControl& run) { return RunWildBattle(run, m_log, ReadChoice()); },
         .stopped = [this] { OnStopped(); }});
}

void WildBattleController::ResumeLastRun() {
    if (!m_lastChoice || m_model.Loop().IsRunning())
        return;
    // The lists that come with the new login may move the window's choice: the battles go on
    // against the monster, with the skill, that ran.
    const WildChoice choice = *m_lastChoice;
    m_ctx.automation.stepDelay.store(kWildStepDelay);
    m_log.LoopRunning(ActivityLoop::Wild, QStringLiteral("正在刷野中...."));
    m_runner.Start(
        {.run = [this, choice](RunControl& run) { return RunWildBattle(run, m_log, choice); },
         .stopped = [this] { OnStopped(); }},
        true);
}

WildChoice WildBattleController::ReadChoice() const {
    // A single copy supplies all four fields, so the indexes and the texts come from the same read
    // of the model.
    const WildBattleChoice choice = m_model.Choice();
    return {choice.monsterIndex, GbkFromQString(choice.monsterText), choice.skillIndex,
            GbkFromQString(choice.skillText)};
}

// After the player's stop, the over-use stop, or a choice without codes.
void WildBattleController::OnStopped() {
    m_ctx.automation.stepDelay.store(0);
    m_log.LoopStopped(ActivityLoop::Wild);
}

// The main window's 当前状态 follows the loop, as it does for the other loops; a loop started
// again after a reconnection says so again.

} // namespace xy::controllers
