#include "credit_farming_controller.h"

#include "session/map_travel.h"
#include "session/shell_actions.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace xy::app {

CreditFarmingController::CreditFarmingController(RunContext& ctx, StatusLog& log,
                                                 ui::WindowRegistry& windows, ShellActions& shell,
                                                 CreditFarm::Settings settings, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_log(log), m_windows(windows), m_shell(shell) {
    // The cycles run on workers: what they show is handed to the window thread, where the
    // credit window is looked up again, as the player may have closed it after a stop.
    CreditFarm::Hooks hooks;
    hooks.progress = [this](int round) {
        QMetaObject::invokeMethod(
            this, [this, round] { ShowProgress(round); }, Qt::QueuedConnection);
    };
    hooks.totals = [this](const CreditTotals& totals) {
        QMetaObject::invokeMethod(
            this, [this, totals] { ShowTotals(totals); }, Qt::QueuedConnection);
    };
    hooks.loginLost = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_shell.ShowMessage(QStringLiteral("当前时间星野还未开启或您的网络不稳定,"), {});
                m_shell.EndProgram(0);
            },
            Qt::QueuedConnection);
    };
    m_farm = std::make_unique<CreditFarm>(ctx, log, std::move(settings), std::move(hooks));

    connect(&windows, &ui::WindowRegistry::windowCreated, this,
            [this](ui::WindowKind kind, ui::ClientWindow*) {
                if (kind != ui::WindowKind::Credit)
                    return;
                // A window closes only while farming is idle, so a new one starts idle.
                m_state.Set(LoopState::Phase::Idle);
                connect(m_windows.Credit()->StartButton(), &QPushButton::clicked, this,
                        &CreditFarmingController::OnCreditButton);
            });
    // The caption and the close rule follow the run state.
    connect(&m_state, &LoopState::changed, this, [this](LoopState::Phase phase) {
        if (ui::CreditWindow* window = m_windows.Credit())
            window->SetRunning(phase == LoopState::Phase::Running);
    });
}

CreditFarmingController::~CreditFarmingController() = default;

void CreditFarmingController::OnCreditButton() {
    ui::CreditWindow* window = m_windows.Credit();
    if (window == nullptr)
        return;
    const CreditProject* project = CreditProjectAt(window->ProjectList()->CurrentSlot());
    if (project == nullptr) {
        ui::ShowMessage(QStringLiteral("请选择刷学分的项目哟"), {}, window);
        return;
    }
    if (m_state.IsRunning()) {
        Stop();
        return;
    }
    m_state.Set(LoopState::Phase::Running);
    TravelToMap(m_ctx, m_log, project->mapId);
    m_log.AppendLog(GBK("开始刷学分"));
    SetActivity(QStringLiteral("正在刷学分中...."));
    window->Progress()->setMaximum(kCreditRoundsPerCycle);
    m_farm->Start(project->gameId);
}

// Not the player's click: whichever slot is current, the project being farmed stops, and the
// player is not asked to choose one.
bool CreditFarmingController::StopFarming() {
    if (!m_state.IsRunning())
        return false;
    Stop();
    return true;
}

void CreditFarmingController::Stop() {
    m_state.Set(LoopState::Phase::Idle);
    SetActivity(QStringLiteral("等待用户操作...."));
    m_farm->Stop();
}

void CreditFarmingController::ShowProgress(int round) {
    if (ui::CreditWindow* window = m_windows.Credit())
        window->Progress()->setValue(round);
}

void CreditFarmingController::ShowTotals(const CreditTotals& totals) {
    ui::CreditWindow* window = m_windows.Credit();
    if (window == nullptr)
        return;
    window->TotalMoney()->setText(QString::number(totals.money));
    window->TotalCredits()->setText(QString::number(totals.credits));
    window->TotalStamina()->setText(QString::number(totals.stamina));
    window->TotalWisdom()->setText(QString::number(totals.intellect));
    window->TotalCharm()->setText(QString::number(totals.charm));
}

void CreditFarmingController::SetActivity(const QString& text) {
    if (ui::MainWindow* main = m_windows.Main())
        main->ActivityLabel()->setText(text);
}

} // namespace xy::app
