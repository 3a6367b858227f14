/*
 * Answers the control channel's requests by acting on the running client and reading its state.
 * ControlServer hands each request to Answer, which passes it to one method per kind and returns
 * that method's JSON. Starting is not finished when the answer goes out: Start and StartOther
 * leave a helper object in m_autoStart or m_otherStart, and later failures go to the status log.
 * The loops' state changes come back through OnLoopPhaseChanged, which keeps the time since when a
 * loop has run and begins a start that had to wait for a stopping loop.
 */
#include "control_bridge.h"

#include "app/client_app.h"
#include "app/control_views.h"
#include "app/sign_in_request.h"
#include "control/control_server.h"
#include "controllers/auto_start_controller.h"
#include "controllers/credit_farming_controller.h"
#include "controllers/fast_levelling_controller.h"
#include "controllers/loop_starter.h"
#include "controllers/plan_controller.h"
#include "controllers/push_controller.h"
#include "controllers/statistics_controller.h"
#include "controllers/wild_battle_controller.h"
#include "ui/main_window.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"
#include "util/wall_clock.h"

#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace xy::app {

namespace {

// These words go out over the channel, in the status and in refusals, so programs that read them
// depend on the spelling. There is no default case, which lets the compiler warn about a phase
// without a name.
QString PhaseName(ClientApp::Phase phase) {
    switch (phase) {
    case ClientApp::Phase::SigningIn:
        return u"signing-in"_s;
    case ClientApp::Phase::SignInNeeded:
        return u"sign-in-needed"_s;
    case ClientApp::Phase::LoggedIn:
        return u"logged-in"_s;
    case ClientApp::Phase::ConnectionLost:
        return u"connection-lost"_s;
    case ClientApp::Phase::Reconnecting:
        return u"reconnecting"_s;
    case ClientApp::Phase::WaitingForGame:
        return u"waiting-for-game"_s;
    case ClientApp::Phase::Ending:
        return u"ending"_s;
    }
    return {};
}

// show() alone leaves a minimized window minimized, so that flag is cleared while the others, such
// as maximized, are kept.
void Raise(QWidget* window) {
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

// "·A\r\n\r\n·B\r\n\r\n" gives "B": skipping the empty parts leaves "·A" and "·B", and one leading
// dot is taken off the last. An empty log gives an empty string.
QString LastStatusLine(const QString& log) {
    // Lines are "·" + text, each followed by an empty line.
    const QStringList lines = log.split(u"\r\n"_s, Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    QString last = lines.last();
    if (last.startsWith(u'·'))
        last.remove(0, 1);
    return last;
}

// Keeps a reference to the client, which therefore has to outlive the bridge. The server's
// callback holds this, which is sound because the bridge owns the server.
ControlBridge::ControlBridge(ClientApp& client, const QString& workingFolder, QObject* parent)
    : QObject(parent), m_client(client),
      m_server(std::make_unique<control::ControlServer>(
          workingFolder, [this](const control::Request& request) { return Answer(request); })) {
    for (const LoopState* state :
         {&m_client.WildBattleLoop().State(), &m_client.FastLevellingLoop().State(),
          &m_client.CreditFarmingLoop().State()})
        connect(state, &LoopState::changed, this, &ControlBridge::OnLoopPhaseChanged);
}

ControlBridge::~ControlBridge() = default;

// A failure is logged and returned but does not end anything here. The log holds GBK text, hence
// the conversion.
bool ControlBridge::Listen() {
    QString error;
    if (m_server->Listen(&error))
        return true;
    m_client.Log().AppendLog(GbkFromQString(u"控制通道无法打开："_s + error));
    return false;
}

QString ControlBridge::ServerName() const {
    return m_server->Name();
}

// Names the first loop that is not idle, so a loop that was told to stop but still finishes its
// run is named too. The temple name carries the method, as in "temple-2"; a negative method,
// meaning none is chosen, is shown as 0.
QString ControlBridge::RunningLoop() {
    if (!m_client.WildBattleLoop().State().IsIdle())
        return u"wild"_s;
    if (!m_client.FastLevellingLoop().State().IsIdle())
        return u"temple-"_s + QString::number(std::max(0, m_client.FastLevelling().Method()));
    if (!m_client.CreditFarmingLoop().State().IsIdle())
        return u"credit"_s;
    return u"none"_s;
}

bool ControlBridge::AllLoopsIdle() {
    return m_client.WildBattleLoop().State().IsIdle() &&
           m_client.FastLevellingLoop().State().IsIdle() &&
           m_client.CreditFarmingLoop().State().IsIdle();
}

// Called for a change in any of the three loops. m_loopSince is set when the first one leaves
// idle, survives the change from running to stopping, and is cleared once all are idle.
void ControlBridge::OnLoopPhaseChanged() {
    const bool idle = AllLoopsIdle();
    if (idle)
        m_loopSince = {};
    else if (!m_loopSince.isValid())
        m_loopSince = WallClockNow();
    if (!m_startWaits || !idle)
        return;
    // Cleared before the call is queued, so that further changes to idle do not queue a second
    // Begin.
    m_startWaits = false;
    // After the stopped loop's own tidying up, which follows the change to idle.
    QTimer::singleShot(0, this, [this] {
        // Asked again because events may have come in between: Stop() may have dropped
        // m_autoStart, or another loop may have started.
        if (m_autoStart && AllLoopsIdle())
            m_autoStart->Begin();
    });
}

// Gathers a fresh snapshot for each request. Values that are not known yet are left at the Status
// defaults.
control::Status ControlBridge::CurrentStatus() {
    RunContext& ctx = m_client.Context();
    control::Status status;
    status.account = QStringFromGbk(ctx.session.Values().accountNumber);
    status.phase = PhaseName(m_client.CurrentPhase());
    status.loop = RunningLoop();
    status.lastLog = LastStatusLine(QStringFromGbk(m_client.Log().Content()));
    // Null when there are no statistics; the battle figures then stay at their defaults.
    if (controllers::StatisticsController* statistics = m_client.Statistics()) {
        const stats::StatsSummary summary = statistics->SessionSummary();
        status.battles = summary.session.battles;
        status.expPerHour = summary.session.ExperiencePerHour();
        status.battlesPerHour = summary.session.BattlesPerHour();
        status.level = summary.firstPetLevel;
        // Hours to whole seconds: 1.5 hours become 5400. Without an estimate nextLevelSec is left
        // alone.
        if (summary.hoursToNextLevel)
            status.nextLevelSec = std::llround(*summary.hoursToNextLevel * 3600.0);
        status.experience = summary.session.experience;
        status.battlesToday = summary.today.battles;
        status.expToday = summary.today.experience;
        status.reconnections = summary.session.connectionLosses;
    }
    status.plan = m_client.Plan().StatusJson();
    // 0 stands for no progress so far and must not be turned into a date, which would read as
    // 1970.
    if (const qint64 progressMs = ctx.progressMs.load())
        status.lastProgress = QDateTime::fromMSecsSinceEpoch(progressMs);
    status.loopSince = m_loopSince;
    status.suspended = ctx.automation.suspended.load() != 0;
    status.pushFailures = m_client.Push().Outbox().GivenUp();
    // The statistics' level comes first. Without one, the level of the pet in slot 1 is used, if
    // its text is a number.
    if (!status.level) {
        bool ok = false;
        const int level = QStringFromGbk(ctx.petBag.Get().Slot(1).level).toInt(&ok);
        if (ok)
            status.level = level;
    }
    return status;
}

// A kind without a case falls out of the switch and gets the error at the end, so a new
// RequestKind needs its own case here.
QJsonObject ControlBridge::Answer(const control::Request& request) {
    switch (request.kind) {
    case control::RequestKind::Status:
        return control::StatusAnswer(CurrentStatus());
    case control::RequestKind::Start:
        return Start(request);
    case control::RequestKind::Stop:
        return Stop();
    case control::RequestKind::Show:
        return Show();
    case control::RequestKind::Quit:
        return Quit();
    case control::RequestKind::PlanStart:
        return PlanStart();
    case control::RequestKind::PlanStop:
        return PlanStop();
    case control::RequestKind::Bag:
        return BagAnswerOf(m_client.Context().petBag.Get());
    case control::RequestKind::Stats:
        return StatsAnswerOf(m_client.Statistics() ? std::optional(m_client.Statistics()->Figures())
                                                   : std::nullopt);
    case control::RequestKind::SignIn:
        return SignInAnswer(m_client.SignInWaiting(), request);
    }
    return control::ErrorAnswer(u"unknown request"_s);
}

// Starts the wild loop, or hands over to StartOther when a temple method or credit project is
// named. An ok answer means that the start was accepted, not that the loop already runs.
QJsonObject ControlBridge::Start(const control::Request& request) {
    const ClientApp::Phase phase = m_client.CurrentPhase();
    if (phase != ClientApp::Phase::LoggedIn)
        return control::ErrorAnswer(u"not logged in ("_s + PhaseName(phase) + u')');
    if (!request.temple.isEmpty() || !request.credit.isEmpty())
        return StartOther(request);
    const QString loop = RunningLoop();
    // IsRunning is false for a loop that is stopping, so such a loop passes both checks and is
    // waited for below. If the wild loop already runs, the answer is ok and the monster and skill
    // of the request are not used.
    if (m_client.WildBattleLoop().State().IsRunning())
        return control::OkAnswer();
    if (m_client.FastLevellingLoop().State().IsRunning() ||
        m_client.CreditFarmingLoop().State().IsRunning())
        return control::ErrorAnswer(u"another loop runs ("_s + loop + u')');
    // As --start wild does: the window opens, and once its lists have come the chosen monster and
    // skill are taken and the loop starts (a failure is said in the status log). A loop that has
    // been stopped and still finishes its last run is let finish first: the fresh run begins once
    // it is idle.
    m_autoStart = std::make_unique<controllers::AutoStartController>(
        m_client.Windows(), m_client.WildBattleLoop(), m_client.Log(),
        controllers::AutoStartController::Choice{request.monster, request.skill});
    // When this is set, OnLoopPhaseChanged calls Begin once the loops are idle. A second request
    // during the wait replaces m_autoStart, so the latest choice counts.
    m_startWaits = !AllLoopsIdle();
    if (!m_startWaits)
        m_autoStart->Begin();
    return control::OkAnswer();
}

// If a request names both, the temple method is taken. An unknown name is refused before anything
// is touched.
QJsonObject ControlBridge::StartOther(const control::Request& request) {
    plan::PlanTask task;
    if (!request.temple.isEmpty()) {
        task.kind = plan::TaskKind::Temple;
        task.method = plan::TempleMethodFrom(request.temple);
        if (task.method < 0)
            return control::ErrorAnswer(u"no temple method "_s + request.temple);
    } else {
        task.kind = plan::TaskKind::Credit;
        task.project = plan::CreditProjectFrom(request.credit);
        if (task.project < 0)
            return control::ErrorAnswer(u"no credit project "_s + request.credit);
    }
    // Built in the same form as RunningLoop's answer, so that the two can be compared. With
    // "temple-2" running, a request for method 1 wants "temple-1" and is refused.
    const QString wanted = task.kind == plan::TaskKind::Temple
                               ? u"temple-"_s + QString::number(task.method)
                               : u"credit"_s;
    const QString loop = RunningLoop();
    if (loop == wanted)
        return control::OkAnswer();
    // A different loop that is still stopping is refused as well; unlike Start, this path does not
    // wait for it.
    if (loop != u"none"_s)
        return control::ErrorAnswer(u"another loop runs ("_s + loop + u')');
    m_otherStart = std::make_unique<controllers::LoopStarter>(
        m_client.Windows(), m_client.Context(), m_client.Log(),
        controllers::LoopStarter::Loops{&m_client.WildBattleLoop(), &m_client.FastLevellingLoop(),
                                        &m_client.CreditFarmingLoop()});
    // A start that cannot be made is said where the player looks, as --start wild does.
    connect(m_otherStart.get(), &controllers::LoopStarter::failed, this,
            [this](const QString& reason) {
                m_client.Log().AppendLog(GbkFromQString(u"自动开始挂机失败："_s + reason));
            });
    // The failure handler is connected and the pet bag watched before Begin, so that a failure
    // reported during that call is not lost.
    m_otherStart->WatchPetBag(m_client.PetBagView());
    m_otherStart->Begin(task);
    return control::OkAnswer();
}

// Has the same login condition as Start; the plan itself gives the reason when it cannot begin.
QJsonObject ControlBridge::PlanStart() {
    const ClientApp::Phase phase = m_client.CurrentPhase();
    if (phase != ClientApp::Phase::LoggedIn)
        return control::ErrorAnswer(u"not logged in ("_s + PhaseName(phase) + u')');
    QString reason;
    if (!m_client.Plan().Start(&reason))
        return control::ErrorAnswer(reason);
    return control::OkAnswer();
}

QJsonObject ControlBridge::PlanStop() {
    m_client.Plan().Stop();
    return control::OkAnswer();
}

// Drops starts that have not begun yet, then stops the loop that runs. With nothing to stop the
// answer is still ok, so the request can be repeated.
QJsonObject ControlBridge::Stop() {
    // As the running loop's stop button; a loop already stopping plays its run to the end.
    m_autoStart.reset();
    if (m_otherStart)
        m_otherStart->Cancel();
    // Cleared before the loop is stopped, because the loop's change to idle would otherwise be
    // taken as the signal for the waiting start.
    m_startWaits = false;
    if (m_client.WildBattleLoop().State().IsRunning())
        m_client.WildBattleLoop().StartOrStop();
    else if (m_client.FastLevellingLoop().State().IsRunning())
        m_client.FastLevellingLoop().StartOrStop();
    else if (m_client.CreditFarmingLoop().State().IsRunning())
        m_client.CreditFarmingLoop().StopFarming();
    return control::OkAnswer();
}

// The main window goes before the sign-in window when both exist.
QJsonObject ControlBridge::Show() {
    ui::WindowRegistry& windows = m_client.Windows();
    if (ui::MainWindow* main = windows.Main())
        Raise(main);
    else if (ui::SignInWindow* signIn = windows.SignIn())
        Raise(signIn);
    else
        return control::ErrorAnswer(u"no window to show"_s);
    return control::OkAnswer();
}

// The closing is queued on the client and captures only the client, so it does not depend on the
// bridge still being there.
QJsonObject ControlBridge::Quit() {
    m_client.MarkEnding();
    // After the answer has gone: as a closed main window, which saves the windows' positions.
    QTimer::singleShot(0, &m_client, [client = &m_client] { client->Windows().CloseForEnd(); });
    return control::OkAnswer();
}

} // namespace xy::app
