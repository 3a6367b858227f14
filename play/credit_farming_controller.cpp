/*
 * Drives credit farming from the window thread: a click, a resume or a forced stop ends up in
 * StartProject or Stop, which pass the work to CreditFarm. The farm's cycles run on workers and
 * report through hooks, which queue their updates back to this object's thread. The model's loop
 * state decides whether a click means start or stop, and the status log's label follows each
 * change.
 */
#include "credit_farming_controller.h"

#include "util/exit_codes.h"

#include "auto/start_refusal.h"
#include "session/map_travel.h"
#include "session/shell_actions.h"
#include "util/gbk.h"

namespace xy::play {

CreditFarmingController::CreditFarmingController(RunContext& ctx, CreditFarmingModel& model,
                                                 StatusLog& log, ShellActions& shell,
                                                 CreditFarm::Settings settings, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_log(log), m_shell(shell) {
    // The cycles run on workers: what they show goes to the model on the window thread.
    CreditFarm::Hooks hooks;
    // The values are captured by copy because the queued call runs after the hook has returned.
    // With this object as the context, Qt drops calls still waiting when it is destroyed.
    hooks.progress = [this](int round) {
        QMetaObject::invokeMethod(
            this, [this, round] { m_model.SetRound(round); }, Qt::QueuedConnection);
    };
    hooks.totals = [this](const CreditTotals& totals) {
        QMetaObject::invokeMethod(
            this, [this, totals] { m_model.SetTotals(totals); }, Qt::QueuedConnection);
    };
    hooks.loginLost = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Without a handler, or when it returns false, the program ends.
                if (m_loginLostHandler && m_loginLostHandler())
                    return;
                m_shell.ShowMessage(QStringLiteral("当前时间星野还未开启或您的网络不稳定,"), {});
                m_shell.EndProgram(ExitNoConnection);
            },
            Qt::QueuedConnection);
    };
    m_farm = std::make_unique<CreditFarm>(ctx, log, std::move(settings), std::move(hooks),
                                          &m_model.Loop());

    // A stop condition or a plan's task ends farming without a click: the label says so too.
    connect(&m_farm->Runner(), &LoopRunner::loopStopped, this, [this] { ShowStopped(); });
}

CreditFarmingController::~CreditFarmingController() = default;

void CreditFarmingController::StartOrStop() {
    if (!m_model.ViewOpen())
        return;
    // The project is checked before the running state, so a stop click without a chosen project
    // also gets the request to choose one. StopFarming goes round this check.
    const CreditProject* project = CreditProjectAt(m_model.Project());
    if (project == nullptr) {
        Q_EMIT messageWanted(QStringLiteral("请选择刷学分的项目哟"));
        return;
    }
    if (m_model.Loop().IsRunning()) {
        Stop();
        return;
    }
    if (RefuseStartWhileDisconnected(m_ctx.automation, m_log))
        return;
    // Set for a clicked start only; ResumeLastRun keeps what the model already holds.
    m_model.SetRoundsPerCycle(kCreditRoundsPerCycle);
    StartProject(*project, false);
}

void CreditFarmingController::ResumeLastRun() {
    // A stop does not clear m_lastProject, so the caller decides whether farming should go on at
    // all.
    if (m_lastProject == nullptr || m_model.Loop().IsRunning())
        return;
    StartProject(*m_lastProject, true);
}

void CreditFarmingController::StartProject(const CreditProject& project, bool continueCounts) {
    // Keeps the address and not a copy, so the project must be a lasting entry such as those from
    // CreditProjectAt, never a temporary.
    m_lastProject = &project;
    TravelToMap(m_ctx, m_log, project.mapId);
    m_log.AppendLog(GBK("开始刷学分"));
    m_log.LoopRunning(ActivityLoop::Credit, QStringLiteral("正在刷学分中...."));
    m_farm->Start(project.gameId, continueCounts);
}

// Not the player's click: whichever slot is current, the project being farmed stops, and the
// player is not asked to choose one.
bool CreditFarmingController::StopFarming() {
    if (!m_model.Loop().IsRunning())
        return false;
    Stop();
    return true;
}

void CreditFarmingController::Stop() {
    m_farm->Stop();
    // The label changes at once, without waiting for the cycle to end. The runner's loopStopped
    // signal leads to ShowStopped too, so that must bear being repeated.
    ShowStopped();
}

void CreditFarmingController::ShowStopped() {
    m_log.LoopStopped(ActivityLoop::Credit);
}

} // namespace xy::play
