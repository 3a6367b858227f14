#include "client_app.h"

#include "app/client_phase.h"
#include "app/end_program.h"
#include "app/kept_sign_in_setup.h"
#include "app/sign_in_browser.h"
#include "auto/reconnector.h"
#include "bind/activity_binding.h"
#include "bind/credit_farming_binding.h"
#include "bind/fast_levelling_binding.h"
#include "bind/map_binding.h"
#include "bind/packet_log_binding.h"
#include "bind/pet_bag_binding.h"
#include "bind/plan_binding.h"
#include "bind/profile_binding.h"
#include "bind/statistics_binding.h"
#include "bind/warehouse_binding.h"
#include "bind/wild_battle_binding.h"
#include "bind/window_loop_views.h"
#include "controllers/options_window_controller.h"
#include "net/packet_log_file.h"
#include "play/credit_farming_controller.h"
#include "play/fast_levelling_controller.h"
#include "play/kept_sign_in_controller.h"
#include "play/loop_starter.h"
#include "play/map_controller.h"
#include "play/packet_log_controller.h"
#include "play/pet_bag_controller.h"
#include "play/plan_controller.h"
#include "play/profile_controller.h"
#include "play/push_controller.h"
#include "play/sign_in_request.h"
#include "play/sign_in_wait.h"
#include "play/statistics_controller.h"
#include "play/unattended_loops.h"
#include "play/unattended_play_controller.h"
#include "play/warehouse_controller.h"
#include "play/wild_battle_controller.h"
#include "session/zone_client.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "util/heap_keeper.h"
#include "util/heap_trim.h"

#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::app {

using play::KeptSignInController;
using play::SignInWait;

namespace {

// The login's pages, pictures and lists have come and gone by then; what they left free in the
// heap goes back to the system once, instead of staying with the client for the whole run.
constexpr int kSettledAfterLoginMs = 30000;

} // namespace

ClientApp::ClientApp(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_pages(MakeSignInPages(m_options.services.loginHost, m_options.services.gameSite)) {
    if (!m_options.packetLogFile.isEmpty()) {
        // Trouble with the file is told where the player looks and where a script reads.
        m_packetLogFile =
            std::make_unique<PacketLogFile>(m_options.packetLogFile, [this](const QString& line) {
                std::fprintf(stderr, "xingye: %s\n", line.toLocal8Bit().constData());
                m_log.AppendLog(GbkFromQString(line));
            });
        if (m_packetLogFile->IsOpen())
            m_ctx.packetLog.SetSink(m_packetLogFile.get());
    }
    m_packetLog = std::make_unique<play::PacketLogController>(m_ctx.packetLog);
    m_packetLogView = std::make_unique<bind::PacketLogBinding>(*m_packetLog);
    m_log.SetSink(this);
    // What would wait in a box when nobody can click is said in the status log instead.
    ui::SetRunMessageLog([this](const QString& line) { m_log.AppendLog(GbkFromQString(line)); });
    m_windows = std::make_unique<ui::WindowRegistry>(
        ui::WindowRegistry::Options{m_options.services.caption, m_options.positions, false});
    m_windows->SetIdentityProvider([this] {
        return ui::PlayerIdentity{QStringFromGbk(m_ctx.profile.Get().nickname),
                                  QStringFromGbk(m_ctx.session.Values().accountNumber)};
    });
    bind::ShowActivityInMainWindow(m_log, *m_windows);
    connect(m_windows.get(), &ui::WindowRegistry::windowCreated, this, &ClientApp::OnWindowCreated);
    connect(m_windows.get(), &ui::WindowRegistry::endRequested, this, [this](int exitCode) {
        m_ending = true;
        app::EndProgram(exitCode);
    });
    m_push = std::make_unique<play::PushController>(m_options.folder.root, m_ctx, m_log);
    m_credit = std::make_unique<play::CreditFarmingController>(
        m_ctx, m_creditFarmingModel, m_log, *this,
        CreditFarm::Settings{m_options.services.gameSite.toStdString(),
                             m_options.services.webApiHost.toStdString()});
    m_creditView = std::make_unique<bind::CreditFarmingBinding>(*m_credit, *m_windows);
    m_fast = std::make_unique<play::FastLevellingController>(m_ctx, m_fastLevellingModel, m_log);
    m_fastView = std::make_unique<bind::FastLevellingBinding>(*m_fast, *m_windows);
    m_map = std::make_unique<play::MapController>(m_mapModel, m_ctx, m_log);
    m_mapView = std::make_unique<bind::MapBinding>(*m_map, m_mapModel, *m_windows);
    m_wildBattle = std::make_unique<play::WildBattleController>(m_ctx, m_wildBattleModel, m_log);
    m_wildBattleView = std::make_unique<bind::WildBattleBinding>(*m_wildBattle, *m_windows);
    m_unattended =
        std::make_unique<play::UnattendedPlayController>(m_options.folder.root, m_ctx, m_log);
    m_unattended->SetPush(m_push.get());
    m_optionsWindow =
        std::make_unique<controllers::OptionsWindowController>(*m_unattended, *m_windows);
    play::JoinLoopsToUnattendedPlay(*m_unattended, *m_wildBattle, *m_fast, *m_credit);
    connect(m_unattended.get(), &play::UnattendedPlayController::signInNeeded, this,
            &ClientApp::SignInAgain);
    m_unattended->SetSignInWaited(
        [this] { return NobodyCanSignIn() && !m_options.exitWhenSignInNeeded; });
    m_starter = std::make_unique<bind::WindowLoopStarter>(
        *m_windows, m_ctx, m_log,
        play::LoopStarter::Loops{m_wildBattle.get(), &m_wildBattleModel, m_fast.get(),
                                 &m_fastLevellingModel, m_credit.get(), &m_creditFarmingModel});
    m_plan = std::make_unique<play::PlanController>(m_options.folder.root, m_ctx, m_log, Starter());
    m_planView = std::make_unique<bind::PlanBinding>(*m_plan, *m_windows, m_wildBattleModel, m_ctx);
    KeptSignInParts kept = MakeKeptSignIn(m_options.folder.root, m_options.services, m_pages, m_ctx,
                                          m_log, *m_unattended);
    m_keptSignIn = std::move(kept.kept);
    m_signInWait = std::move(kept.wait);
    // Queued: the file was taken inside a channel request or a timer of the wait's own.
    connect(m_signInWait.get(), &SignInWait::signedIn, this, &ClientApp::OnWaitedSignIn,
            Qt::QueuedConnection);
}

ClientApp::~ClientApp() {
    // What the last web answers changed is kept for the next start.
    m_signInWait.reset();
    m_keptSignIn.reset();
    // They drive the loops.
    m_planView.reset();
    m_plan.reset();
    m_starter.reset();
    // It watches the loops and reconnects through the zone client.
    m_optionsWindow.reset();
    m_unattended.reset();
    // The loops send and log through the context and the log: they stop first.
    m_creditView.reset();
    m_credit.reset();
    m_fastView.reset();
    m_fast.reset();
    m_wildBattleView.reset();
    m_wildBattle.reset();
    // Written to the end once nothing reports any more.
    m_statisticsView.reset();
    m_statistics.reset();
    // Nothing tells news any more: what is queued goes out while the windows go.
    if (m_push)
        m_push->BeginEnd();
    // The zone client talks to the main window's socket: it goes first.
    m_warehouseView.reset();
    m_warehouse.reset();
    m_petBagView.reset();
    m_petBag.reset();
    m_zone.reset();
    m_profileView.reset();
    m_profile.reset();
    m_mapView.reset();
    m_map.reset();
    m_browser.reset();
    ui::SetRunMessageLog({});
    m_log.SetSink(nullptr);
    m_windows.reset();
    m_packetLogView.reset();
    m_packetLog.reset();
    // The windows are gone: what is left of the push messages' one deadline is waited for here.
    m_push.reset();
    // Nothing sends any more: the file gets what is queued and is closed.
    m_ctx.packetLog.SetSink(nullptr);
    m_packetLogFile.reset();
}

play::LoopStarter& ClientApp::Starter() {
    return m_starter->Starter();
}

bool ClientApp::PacketLogFileOpen() const {
    return m_options.packetLogFile.isEmpty() || (m_packetLogFile && m_packetLogFile->IsOpen());
}

bool ClientApp::SignedInWithKeptSignIn() const {
    return m_keptSignIn->Used();
}

void ClientApp::Start() {
    m_windows->OpenSignInWindow();
}

void ClientApp::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* /*window*/) {
    if (kind == ui::WindowKind::SignIn)
        OnSignInWindowCreated();
    else if (kind == ui::WindowKind::Main)
        OnMainWindowCreated();
}

void ClientApp::ShowMessage(const QString& text, const QString& title) {
    ui::ShowRunMessage(text, title);
}

void ClientApp::EndWithMessage(const QString& text, int exitCode, const QString& title) {
    ShowMessage(text, title);
    EndProgram(exitCode);
}

ClientApp::Phase ClientApp::CurrentPhase() const {
    return PhaseOf({m_ending, m_signInWait && m_signInWait->Waiting(), m_signingInAgain, m_loggedIn,
                    m_ctx.link.IsConnected(), Reconnection()});
}

Reconnector* ClientApp::Reconnection() const {
    return m_unattended ? m_unattended->Reconnection() : nullptr;
}

void ClientApp::EndProgram(int exitCode) {
    // A box closed by the request to end is no refusal of the game's or the player's.
    if (m_endAsked)
        exitCode = 0;
    m_ending = true;
    if (m_unattended)
        m_unattended->ProgramEnding();
    app::EndProgram(exitCode);
}

void ClientApp::HideMainWindow() {
    if (auto* main = m_windows->Main())
        main->hide();
}

void ClientApp::SetMainTitle(const QString& title) {
    // A start that waited for the game knows its account only with the first login.
    if (!m_loggedIn)
        StartAccount();
    if (auto* main = m_windows->Main())
        main->setWindowTitle(title);
    if (m_push) {
        const Text nickname = m_ctx.profile.Get().nickname;
        const QString number = QStringFromGbk(m_ctx.session.Values().accountNumber);
        m_push->News().SetAccount(
            nickname.empty() ? number
                             : QStringLiteral("%1（%2）").arg(QStringFromGbk(nickname), number));
    }
    if (m_loggedIn)
        return;
    m_loggedIn = true;
    QTimer::singleShot(ScaledMs(kSettledAfterLoginMs), this, &ReturnFreedHeapMemory);
    // And once an hour for as long as the client plays: the bursts of cuts, closed hours and
    // sign-ins leave free blocks behind too.
    new HeapKeeper({}, this);
    Q_EMIT loggedIn();
}

void ClientApp::ShowStatusLog(const QString& content) {
    if (auto* main = m_windows->Main())
        main->ShowStatusLog(content);
}

std::optional<stats::StatsSummary> ClientApp::SessionSummary() const {
    if (!m_statistics)
        return std::nullopt;
    return m_statistics->SessionSummary();
}

std::optional<stats::StatsSummary> ClientApp::StatisticsFigures() const {
    if (!m_statistics)
        return std::nullopt;
    return m_statistics->Figures();
}

QJsonValue ClientApp::PlanStatus() const {
    return m_plan->StatusJson();
}

bool ClientApp::StartPlan(QString* reason) {
    return m_plan->Start(reason);
}

void ClientApp::StopPlan() {
    m_plan->Stop();
}

qint64 ClientApp::PushFailures() const {
    return m_push->Outbox().GivenUp();
}

QJsonObject ClientApp::AnswerSignIn(const control::Request& request) {
    return SignInAnswer(*m_signInWait, request);
}

bool ClientApp::StopCreditFarming() {
    return m_credit->StopFarming();
}

bool ClientApp::ShowItself() {
    QWidget* window = m_windows->Main();
    if (window == nullptr)
        window = m_windows->SignIn();
    if (window == nullptr)
        return false;
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
    return true;
}

void ClientApp::EndAsAsked() {
    MarkEnding();
    // After the answer has gone: as a closed main window, which saves the windows' positions.
    QTimer::singleShot(0, this, [this] { m_windows->CloseForEnd(); });
}

} // namespace xy::app
