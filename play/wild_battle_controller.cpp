#include "wild_battle_controller.h"

#include "auto/start_refusal.h"
#include "util/gbk.h"

namespace xy::play {

WildBattleController::WildBattleController(RunContext& ctx, WildBattleModel& model, StatusLog& log,
                                           QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_log(log), m_runner(ctx, &model.Loop()) {
    connect(&m_runner, &LoopRunner::loopStopped, this, &WildBattleController::loopStopped);
}

WildBattleController::~WildBattleController() = default;

void WildBattleController::StartOrStop() {
    if (!m_model.ViewOpen())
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
    // The lists that come with the new login may move the view's choice: the battles go on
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
    const WildBattleChoice choice = m_model.Choice();
    return {choice.monsterIndex, GbkFromQString(choice.monsterText), choice.skillIndex,
            GbkFromQString(choice.skillText)};
}

// After the player's stop, the over-use stop, or a choice without codes.
void WildBattleController::OnStopped() {
    m_ctx.automation.stepDelay.store(0);
    m_log.LoopStopped(ActivityLoop::Wild);
}

} // namespace xy::play
