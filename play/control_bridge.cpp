/*
 * Answers the control channel's requests from the state of the running client. The server made in
 * the constructor calls Answer for a request; Answer picks the handler by kind, and the JSON
 * object that comes back is the reply. Status is a snapshot put together on demand, while start
 * builds a task and hands it to the client's starter. The loops' changed signals keep m_loopSince
 * up to date beside this, so that a status can tell since when the client has been busy. Nothing
 * is served before Listen has succeeded.
 */
#include "play/control_bridge.h"

#include "control/control_server.h"
#include "game/run_context.h"
#include "models/fast_levelling_model.h"
#include "play/control_views.h"
#include "play/controlled_client.h"
#include "play/loop_controller.h"
#include "play/loop_starter.h"
#include "session/status_log.h"
#include "util/gbk.h"
#include "util/wall_clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace xy::play {

namespace {

// These words go into the status and into the "not logged in (...)" refusals. The switch has no
// default, so a compiler can warn of an enumerator without a case; a value outside the enumeration
// gives an empty string.
QString PhaseName(ClientPhase phase) {
    switch (phase) {
    case ClientPhase::SigningIn:
        return u"signing-in"_s;
    case ClientPhase::SignInNeeded:
        return u"sign-in-needed"_s;
    case ClientPhase::LoggedIn:
        return u"logged-in"_s;
    case ClientPhase::ConnectionLost:
        return u"connection-lost"_s;
    case ClientPhase::Reconnecting:
        return u"reconnecting"_s;
    case ClientPhase::WaitingForGame:
        return u"waiting-for-game"_s;
    case ClientPhase::Ending:
        return u"ending"_s;
    }
    return {};
}

} // namespace

// Skipping the empty parts drops the blank line after each entry, so the last part is the last
// entry's text: "·a\r\n\r\n·b\r\n\r\n" splits into "·a" and "·b" and gives "b". Only one leading
// mark is taken off.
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

ControlBridge::ControlBridge(ControlledClient& client, const QString& workingFolder,
                             QObject* parent)
    : QObject(parent), m_client(client),
      m_server(std::make_unique<control::ControlServer>(
          workingFolder, [this](const control::Request& request) { return Answer(request); })) {
    // The header only knows the server by a forward declaration, but the loops are reachable here:
    // one slot listens to all three, and it looks at their states afresh instead of being told
    // which one changed.
    for (const plan::TaskKind kind :
         {plan::TaskKind::Wild, plan::TaskKind::Temple, plan::TaskKind::Credit})
        connect(&m_client.Starter().LoopOf(kind).State(), &LoopState::changed, this,
                &ControlBridge::OnLoopPhaseChanged);
}

// Defaulted here and not in the header, because the unique_ptr needs the complete ControlServer
// type to delete it.
ControlBridge::~ControlBridge() = default;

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

// Asks for "not idle" rather than "running", so a loop that is finishing its last run is still
// named. The first match in the order wild, temple, credit wins. Start compares its own wanted
// name with this text, so both must be spelled alike.
QString ControlBridge::RunningLoop() {
    const LoopStarter& starter = m_client.Starter();
    if (!starter.LoopOf(plan::TaskKind::Wild).State().IsIdle())
        return u"wild"_s;
    // A negative method is told as 0, which keeps the name in the form "temple-" and a number.
    if (!starter.LoopOf(plan::TaskKind::Temple).State().IsIdle())
        return u"temple-"_s + QString::number(std::max(0, starter.AllLoops().fastModel->Method()));
    if (!starter.LoopOf(plan::TaskKind::Credit).State().IsIdle())
        return u"credit"_s;
    return u"none"_s;
}

bool ControlBridge::AllLoopsIdle() {
    const LoopStarter& starter = m_client.Starter();
    for (const plan::TaskKind kind :
         {plan::TaskKind::Wild, plan::TaskKind::Temple, plan::TaskKind::Credit})
        if (!starter.LoopOf(kind).State().IsIdle())
            return false;
    return true;
}

// The time is taken at the first change away from idle. A later change, such as from running to
// stopping, finds it valid and leaves it, so the start time lasts until every loop is idle again.
void ControlBridge::OnLoopPhaseChanged() {
    if (AllLoopsIdle())
        m_loopSince = {};
    else if (!m_loopSince.isValid())
        m_loopSince = WallClockNow();
}

control::Status ControlBridge::CurrentStatus() {
    RunContext& ctx = m_client.Context();
    control::Status status;
    status.account = QStringFromGbk(ctx.session.Values().accountNumber);
    status.nickname = QStringFromGbk(ctx.profile.Get().nickname);
    status.phase = PhaseName(m_client.CurrentPhase());
    status.loop = RunningLoop();
    status.lastLog = LastStatusLine(QStringFromGbk(m_client.Log().Content()));
    // Without a summary the figures below keep the defaults of a new Status.
    if (const std::optional<stats::StatsSummary> statistics = m_client.SessionSummary()) {
        const stats::StatsSummary& summary = *statistics;
        status.battles = summary.session.battles;
        status.expPerHour = summary.session.ExperiencePerHour();
        status.battlesPerHour = summary.session.BattlesPerHour();
        status.level = summary.firstPetLevel;
        // Hours become whole seconds, rounded to the nearest: 1.5 hours gives 5400.
        if (summary.hoursToNextLevel)
            status.nextLevelSec = std::llround(*summary.hoursToNextLevel * 3600.0);
        status.experience = summary.session.experience;
        status.battlesToday = summary.today.battles;
        status.expToday = summary.today.experience;
        status.reconnections = summary.session.connectionLosses;
    }
    status.plan = m_client.PlanStatus();
    // A stored zero means that there is no time to tell; converted, it would show as the beginning
    // of 1970.
    if (const qint64 progressMs = ctx.progressMs.load())
        status.lastProgress = QDateTime::fromMSecsSinceEpoch(progressMs);
    status.loopSince = m_loopSince;
    status.suspended = ctx.automation.suspended.load() != 0;
    status.pushFailures = m_client.PushFailures();
    status.headless = m_client.Headless();
    // The pet in the bag's first slot stands in when the statistics gave no level. Checking ok
    // keeps an empty or non-numeric text from being told as level 0.
    if (!status.level) {
        bool ok = false;
        const int level = QStringFromGbk(ctx.petBag.Get().Slot(1).level).toInt(&ok);
        if (ok)
            status.level = level;
    }
    return status;
}

// Each case returns, so the error at the end is reached only by a kind that has no case here.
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
        return StatsAnswerOf(m_client.StatisticsFigures());
    case control::RequestKind::SignIn:
        return m_client.AnswerSignIn(request);
    }
    return control::ErrorAnswer(u"unknown request"_s);
}

// The checks run from the general to the particular: login, a valid choice, the same loop already
// running, a start being prepared, another loop running. An ok answer means that the request was
// accepted; the loop itself may begin later, after this call has returned.
QJsonObject ControlBridge::Start(const control::Request& request) {
    const ClientPhase phase = m_client.CurrentPhase();
    if (phase != ClientPhase::LoggedIn)
        return control::ErrorAnswer(u"not logged in ("_s + PhaseName(phase) + u')');
    // The wild loop with the chosen monster and skill, as --start wild; a temple method or a
    // credit project as the plan starts a task, now and without an end.
    plan::PlanTask task;
    QString wanted = u"wild"_s;
    task.monster = request.monster;
    task.skill = request.skill;
    // The temple choice is looked at first, so a request that names both a temple method and a
    // credit project is taken as the temple one. With neither, the task stays the wild loop.
    if (!request.temple.isEmpty()) {
        task.kind = plan::TaskKind::Temple;
        task.method = plan::TempleMethodFrom(request.temple);
        if (task.method < 0)
            return control::ErrorAnswer(u"no temple method "_s + request.temple);
        wanted = u"temple-"_s + QString::number(task.method);
    } else if (!request.credit.isEmpty()) {
        task.kind = plan::TaskKind::Credit;
        task.project = plan::CreditProjectFrom(request.credit);
        if (task.project < 0)
            return control::ErrorAnswer(u"no credit project "_s + request.credit);
        wanted = u"credit"_s;
    }
    LoopStarter& starter = m_client.Starter();
    // The name alone does not prove that the loop runs, since a stopping one is named too; hence
    // the IsRunning check beside it. Monster, skill and credit project are not part of the name,
    // so a request that differs only in these is answered ok and changes nothing.
    const QString loop = RunningLoop();
    // Asked again for what already runs: nothing new starts.
    if (loop == wanted && starter.LoopOf(task.kind).State().IsRunning())
        return control::OkAnswer();
    // One loop at a time, whoever started it, and one start at a time.
    if (starter.Preparing())
        return control::ErrorAnswer(u"another start is under way ("_s +
                                    plan::KindKey(starter.PreparedKind()) + u')');
    // A loop that is only finishing does not refuse the start. The wanted kind is checked as well:
    // with method 1 running, a request for method 2 is refused with "another loop runs
    // (temple-1)".
    for (const plan::TaskKind kind :
         {plan::TaskKind::Wild, plan::TaskKind::Temple, plan::TaskKind::Credit})
        if (starter.LoopOf(kind).State().IsRunning())
            return control::ErrorAnswer(u"another loop runs ("_s + loop + u')');
    // The window opens, and once its lists have come the choice is taken and the loop starts (a
    // failure is said in the status log). A loop that has been stopped and still finishes its
    // last run is let finish first.
    starter.Begin(task, {}, StartFor::Channel);
    return control::OkAnswer();
}

QJsonObject ControlBridge::PlanStart() {
    const ClientPhase phase = m_client.CurrentPhase();
    if (phase != ClientPhase::LoggedIn)
        return control::ErrorAnswer(u"not logged in ("_s + PhaseName(phase) + u')');
    // StartPlan fills the reason when it returns false, and that text is the error the caller
    // gets.
    QString reason;
    if (!m_client.StartPlan(&reason))
        return control::ErrorAnswer(reason);
    return control::OkAnswer();
}

QJsonObject ControlBridge::PlanStop() {
    m_client.StopPlan();
    return control::OkAnswer();
}

QJsonObject ControlBridge::Stop() {
    // As the running loop's stop button; a loop already stopping plays its run to the end.
    LoopStarter& starter = m_client.Starter();
    // Comes before the look at the loops, so that a start still in preparation for this channel
    // does not bring up a loop after the stop.
    starter.Cancel(StartFor::Channel);
    // StartOrStop is a toggle, so it may be called only on a loop that runs; on a stopped one it
    // would act as a start click. The last branch needs no such check, as StopCreditFarming just
    // returns false when nothing runs, and the answer is ok all the same.
    if (LoopController& wild = starter.LoopOf(plan::TaskKind::Wild); wild.State().IsRunning())
        wild.StartOrStop();
    else if (LoopController& fast = starter.LoopOf(plan::TaskKind::Temple);
             fast.State().IsRunning())
        fast.StartOrStop();
    else
        m_client.StopCreditFarming();
    return control::OkAnswer();
}

QJsonObject ControlBridge::Show() {
    if (!m_client.ShowItself())
        return control::ErrorAnswer(u"no window to show"_s);
    return control::OkAnswer();
}

QJsonObject ControlBridge::Quit() {
    // The end has to be put off by the client, not carried out inside this call: the answer below
    // must still travel back through the server.
    m_client.EndAsAsked();
    return control::OkAnswer();
}

} // namespace xy::play
