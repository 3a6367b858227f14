#include "credit_farming_controller.h"

#include "util/exit_codes.h"

#include "auto/start_refusal.h"
#include "session/map_travel.h"
#include "session/shell_actions.h"
#include "ui/credit_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

namespace xy::controllers {

CreditFarmingController::CreditFarmingController(RunContext& ctx, CreditFarmingModel& model,
                                                 StatusLog& log, ui::WindowRegistry& windows,
                                                 ShellActions& shell, CreditFarm::Settings settings,
                                                 QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_log(log), m_windows(windows), m_shell(shell) {
    // The cycles run on workers: what they show goes to the model on the window thread.
    CreditFarm::Hooks hooks;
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
                if (m_loginLostHandler && m_loginLostHandler())
                    return;
                m_shell.ShowMessage(QStringLiteral("当前时间星野还未开启或您的网络不稳定,"), {});
                m_shell.EndProgram(ExitNoConnection);
            },
            Qt::QueuedConnection);
    };
    m_farm = std::make_unique<CreditFarm>(ctx, log, std::move(settings), std::move(hooks),
                                          &m_model.Loop());

    connect(&windows, &ui::WindowRegistry::windowCreated, this,
            &CreditFarmingController::OnWindowCreated);
    // A stop condition or a plan's task ends farming without a click: the label says so too.
    connect(&m_farm->Runner(), &LoopRunner::loopStopped, this, [this] { ShowStopped(); });
    // The credit window is looked up again each time, as the player may have closed it after a
    // stop. The caption and the close rule follow the run state.
    connect(&m_model.Loop(), &LoopState::changed, this, [this](LoopState::Phase phase) {
        if (ui::CreditWindow* window = m_windows.Credit())
            window->SetRunning(phase == LoopState::Phase::Running);
    });
    connect(&m_model, &CreditFarmingModel::roundChanged, this, [this](int round) {
        if (ui::CreditWindow* window = m_windows.Credit())
            window->ShowRound(round);
    });
    // The list shows the model's project, whoever chose it.
    connect(&m_model, &CreditFarmingModel::projectChosen, this, [this](int slot) {
        if (ui::CreditWindow* window = m_windows.Credit())
            window->ShowProject(slot);
    });
    connect(&m_model, &CreditFarmingModel::totalsChanged, this, [this] {
        if (ui::CreditWindow* window = m_windows.Credit())
            window->ShowTotals(m_model.Totals());
    });
}

CreditFarmingController::~CreditFarmingController() = default;

void CreditFarmingController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Credit)
        return;
    auto* credit = static_cast<ui::CreditWindow*>(window);
    // A window closes only while farming is not running: a new one starts with the start
    // caption, on its blank slot.
    m_model.ChooseProject(kCreditProjectCount);
    connect(credit, &ui::CreditWindow::projectChosen, &m_model, &CreditFarmingModel::ChooseProject);
    connect(credit, &ui::CreditWindow::startClicked, this, &CreditFarmingController::StartOrStop);
}

void CreditFarmingController::StartOrStop() {
    ui::CreditWindow* window = m_windows.Credit();
    if (window == nullptr)
        return;
    const CreditProject* project = CreditProjectAt(m_model.Project());
    if (project == nullptr) {
        ui::ShowMessage(QStringLiteral("请选择刷学分的项目哟"), {}, window);
        return;
    }
    if (m_model.Loop().IsRunning()) {
        Stop();
        return;
    }
    if (RefuseStartWhileDisconnected(m_ctx.automation, m_log))
        return;
    window->SetRoundsPerCycle(kCreditRoundsPerCycle);
    StartProject(*project, false);
}

void CreditFarmingController::ResumeLastRun() {
    if (m_lastProject == nullptr || m_model.Loop().IsRunning())
        return;
    StartProject(*m_lastProject, true);
}

void CreditFarmingController::StartProject(const CreditProject& project, bool continueCounts) {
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
    ShowStopped();
}

void CreditFarmingController::ShowStopped() {
    m_log.LoopStopped(ActivityLoop::Credit);
}

} // namespace xy::controllers
