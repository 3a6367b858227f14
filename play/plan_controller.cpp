// The plan's run: its start and stop, the wait for each task, the task's loop and what its stop
// means. The file is in plan_controller_file.cpp, what the channel shows in
// plan_controller_status.cpp.

#include "plan_controller.h"

#include "plan/plan_schedule.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "util/time_of_day.h"
#include "util/wall_clock.h"

#include <QDir>

#include <utility>

using namespace Qt::StringLiterals;

namespace xy::play {

using plan::TaskState;
using Phase = plan::PlanModel::Phase;

namespace {

// The longest single wait: a machine that slept through the start, or a clock put forward or
// back, is noticed within a minute (a timer's time does not pass while the machine sleeps).
constexpr qint64 kLongestWaitMs = 60LL * 1000;

} // namespace

// The loops' signals arrive for the player's starts as well as the plan's, so each handler filters
// them, by StartFor or by comparing the loop with m_running. Load comes last, when the model and
// the watcher are already connected.
PlanController::PlanController(const QString& folder, RunContext& ctx, StatusLog& log,
                               LoopStarter& starter, QObject* parent)
    : QObject(parent), m_path(QDir(folder).filePath(plan::PlanFileName())),
      m_progressPath(QDir(folder).filePath(plan::ProgressFileName())), m_ctx(ctx), m_log(log),
      m_starter(starter) {
    // Single shot, because OnWake decides each time whether to arm it again.
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &PlanController::OnWake);
    // The starter is the client's: only the plan's own starts are the plan's business.
    connect(&m_starter, &LoopStarter::started, this, [this](plan::TaskKind, StartFor by) {
        if (by == StartFor::Plan)
            OnStarted();
    });
    connect(&m_starter, &LoopStarter::failed, this, [this](const QString& reason, StartFor by) {
        if (by == StartFor::Plan)
            FailTask(reason);
    });
    const LoopStarter::Loops& loops = m_starter.AllLoops();
    for (LoopController* loop : {loops.wild, loops.fast, loops.credit}) {
        connect(&loop->State(), &LoopState::changed, this,
                [this, loop](LoopState::Phase phase) { OnLoopPhase(*loop, phase); });
        connect(&loop->Runner(), &LoopRunner::loopStopped, this,
                [this, loop] { OnLoopStopped(*loop); });
        // Saves the counts after every run of the plan's loop, so a client that ends in mid-task
        // loses at most the run under way.
        connect(&loop->Runner(), &LoopRunner::runFinished, this, [this, loop] {
            if (loop == m_running)
                KeepProgress();
        });
    }
    // Model changes are offered for saving without each step having to ask; KeepProgress writes
    // nothing before a day has begun or when nothing differs from the last write.
    connect(&m_model, &plan::PlanModel::changed, this, &PlanController::KeepProgress);
    // The folder is watched besides the file, since a watched file that is deleted or replaced
    // drops out of the watcher; OnFolderChanged then adds it again.
    m_watcher.addPath(folder);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &PlanController::OnFolderChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PlanController::OnFolderChanged);
    Load();
}
PlanController::~PlanController() = default;

// Paused does not count as active: Start must get past its early return to resume such a plan.
bool PlanController::Active() const {
    const Phase phase = m_model.CurrentPhase();
    return phase == Phase::Waiting || phase == Phase::Running;
}

QStringList PlanController::StartProblems() const {
    // Asked before the empty plan, because Load installs an empty plan when the file has problems,
    // and the player would otherwise be told only that there are no tasks.
    if (!m_model.Problems().isEmpty())
        return m_model.Problems() + QStringList{u"计划文件有误，计划不会运行"_s};
    if (m_model.GetPlan().tasks.isEmpty())
        return {u"计划里没有任务：%1"_s.arg(QDir::toNativeSeparators(m_path))};
    return {};
}

// Tries three ways in order: resume the task the plan stands at, take up the progress kept on
// disk, or begin a new day at the first task. A Finished plan matches neither of the first two and
// begins anew.
bool PlanController::Start(QString* reason) {
    const auto refuse = [&](const QString& why) {
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    if (!m_model.Problems().isEmpty())
        return refuse(u"计划文件有误"_s);
    const plan::Plan& plan = m_model.GetPlan();
    if (plan.tasks.isEmpty())
        return refuse(u"计划里没有任务"_s);
    // Must come before the check of the loops: the running plan's own loop is not idle and would
    // make a second Start refuse.
    if (Active())
        return true;
    for (const plan::TaskKind kind :
         {plan::TaskKind::Wild, plan::TaskKind::Temple, plan::TaskKind::Credit})
        if (!m_starter.LoopOf(kind).State().IsIdle())
            return refuse(u"有挂机正在运行，请先停止它"_s);
    if (m_starter.Preparing())
        return refuse(u"有挂机正在开始，请先停止它"_s);
    const QDateTime now = WallClockNow();
    // A flag left from an earlier run would make OnLoopStopped misread the next stop.
    m_holding = false;
    m_stopping = false;
    const Phase phase = m_model.CurrentPhase();
    // Load and Save make m_dayStart invalid, so a plan that was read again or replaced is not
    // resumed at its old index. m_done is left alone here, and the resumed task counts on from it.
    if ((phase == Phase::Paused || phase == Phase::Stopped) && m_dayStart.isValid() &&
        m_model.Current() < plan.tasks.size()) {
        // Resumed: the task it stands at begins again, now or at its time.
        m_log.AppendLog(GbkFromQString(u"计划继续"_s));
        ScheduleCurrent(now);
        return true;
    }
    // A client started again the same day goes on where the plan was.
    if (phase == Phase::Stopped && GoOnFromKept(now))
        return true;
    m_done = {};
    m_model.ResetStates();
    // Set before scheduling, since the start and end times of all tasks are reckoned from it.
    m_dayStart = plan::DayStart(plan.tasks.first(), now);
    m_model.SetCurrent(0, Phase::Waiting);
    m_log.AppendLog(GbkFromQString(u"计划开始，共 %1 项"_s.arg(plan.tasks.size())));
    ScheduleCurrent(now);
    return true;
}

// The timer and any start in preparation are ended first, so that no task can begin while the rest
// is being stopped.
void PlanController::Stop() {
    m_wake.stop();
    m_starter.Cancel(StartFor::Plan);
    const bool wasActive = Active() || m_model.CurrentPhase() == Phase::Paused;
    if (m_running != nullptr && !m_running->State().IsIdle()) {
        // Set before the call, so that OnLoopStopped takes the stop as the plan's and does not
        // pause the plan as for a player's stop. m_running stays set until that signal comes.
        m_stopping = true;
        // As the stop click of the loop's window.
        m_running->StopRunning();
    } else {
        m_running = nullptr;
    }
    m_holding = false;
    if (m_model.Status(m_model.Current()).state == TaskState::Running)
        SetTaskState(TaskState::Waiting);
    m_model.SetCurrent(m_model.Current(), Phase::Stopped);
    if (wasActive) {
        m_log.AppendLog(GbkFromQString(u"计划已停止"_s));
        m_log.ShowRunningLoops(); // a loop of the player's may still run
    }
    // Last, once the phase is Stopped: Load would stop an active plan first.
    ReloadIfWanted();
}

// Fails, begins or waits for the current task. With an end at 10:00, a task that could begin at
// 10:00 or 10:05 fails, one at 09:59 does not. A failure leads through Advance back here, so
// several expired tasks can fail in a row within one call.
void PlanController::ScheduleCurrent(const QDateTime& ready) {
    const plan::Plan& plan = m_model.GetPlan();
    const int index = m_model.Current();
    const plan::PlanTask& task = plan.tasks[index];
    const QDateTime at = plan::TaskStartTime(m_dayStart, task.start, ready);
    const QDateTime end = plan::TaskEndTime(m_dayStart, task.until);
    if (end.isValid() && end <= at) {
        // FailTask ignores any phase but Running, and the plan would stay at this task without it.
        m_model.SetCurrent(index, Phase::Running);
        FailTask(u"开始时已过结束时间 "_s + TimeOfDayText(task.until.at));
        return;
    }
    if (at <= WallClockNow()) {
        BeginTask();
        return;
    }
    // ArmTimer and OnWake both read this, so it is set before the timer starts.
    m_wakeAt = at;
    SetTaskState(TaskState::Waiting, {}, at);
    m_model.SetCurrent(index, Phase::Waiting);
    ShowActivity(u"计划等待中：第 %1 项 %2 开始"_s.arg(index + 1).arg(TimeOfDayText(at.time())));
    ArmTimer();
}

// Waits in pieces: for a start 150 seconds away the timer is armed for 60, 60 and 30 seconds,
// before scaling. The cap also keeps the value well within an int.
void PlanController::ArmTimer() {
    const qint64 gameMs = plan::WaitMs(WallClockNow(), m_wakeAt, kLongestWaitMs);
    m_wake.start(ScaledMs(static_cast<int>(gameMs)));
}

void PlanController::OnWake() {
    if (m_model.CurrentPhase() != Phase::Waiting)
        return;
    // The wall clock decides, not the timer, which may have fired for only one piece of the wait.
    if (WallClockNow() < m_wakeAt) {
        ArmTimer();
        return;
    }
    BeginTask();
}

// The outcome comes back through the starter's signals, to OnStarted or FailTask. The phase is
// therefore Running before Begin is called, or a failure reported at once would be dropped.
void PlanController::BeginTask() {
    const int index = m_model.Current();
    const plan::PlanTask& task = m_model.GetPlan().tasks[index];
    SetTaskState(TaskState::Running);
    m_model.SetCurrent(index, Phase::Running);
    m_log.AppendLog(GbkFromQString(u"计划第 %1 项开始：%2"_s.arg(index + 1).arg(TaskLabel())));
    m_loopStartedAt = WallClockNow();
    // m_done goes into the conditions, so a task begun again after a stop does not start its count
    // from zero.
    m_starter.Begin(task, plan::ConditionsFor(task.until, m_dayStart, m_done), StartFor::Plan);
}

// Only from here on does m_running name the task's loop; until then OnLoopPhase knows the plan's
// start by the starter's Clicking.
void PlanController::OnStarted() {
    const plan::PlanTask& task = m_model.GetPlan().tasks[m_model.Current()];
    m_running = &m_starter.LoopOf(task.kind);
    ShowActivity(u"计划 %1/%2：%3"_s.arg(m_model.Current() + 1)
                     .arg(m_model.GetPlan().tasks.size())
                     .arg(TaskLabel()));
}

void PlanController::FailTask(const QString& reason) {
    // A failure that arrives after a stop or a pause must not move the plan on.
    if (m_model.CurrentPhase() != Phase::Running)
        return;
    const QString text =
        u"计划第 %1 项（%2）无法开始：%3"_s.arg(m_model.Current() + 1).arg(TaskLabel(), reason);
    m_log.AppendLog(GbkFromQString(text));
    Tell(u"loop-stopped"_s, u"error"_s, text);
    FinishTask(TaskState::Failed, reason);
}

// The loop and the counts are cleared before the state changes, since that change can save
// progress, and the finished task's counts would be kept for the next one.
void PlanController::FinishTask(TaskState state, const QString& reason) {
    m_running = nullptr;
    m_done = {};
    m_holding = false;
    SetTaskState(state, reason);
    Advance();
}

void PlanController::Advance() {
    const int next = m_model.Current() + 1;
    if (next < m_model.GetPlan().tasks.size()) {
        // A paused plan moves to the next task but does not schedule it; Start does that on
        // resuming.
        m_model.SetCurrent(next, m_model.CurrentPhase() == Phase::Paused ? Phase::Paused
                                                                         : Phase::Waiting);
        if (m_model.CurrentPhase() != Phase::Paused)
            ScheduleCurrent(WallClockNow());
        return;
    }
    EndDay();
}

void PlanController::EndDay() {
    const plan::Plan& plan = m_model.GetPlan();
    int done = 0;
    int failed = 0;
    // Whatever is not Done counts as failed, so the two numbers add up to the plan's size.
    for (int i = 0; i < plan.tasks.size(); ++i)
        (m_model.Status(i).state == TaskState::Done ? done : failed) += 1;
    const QString text = u"今天的计划已结束：%1 项完成，%2 项失败"_s.arg(done).arg(failed);
    m_log.AppendLog(GbkFromQString(text));
    Tell(u"plan-finished"_s, {}, text);
    Q_EMIT dayFinished();
    // A paused plan ends here even if it repeats. The index stays on the last task, whose state
    // the channel then shows.
    if (plan.repeat == plan::Repeat::Once || m_model.CurrentPhase() == Phase::Paused) {
        m_model.SetCurrent(m_model.Current(), Phase::Finished);
        m_log.ShowRunningLoops(); // a loop of the player's may still run
        ReloadIfWanted();
        return;
    }
    m_dayStart = plan::NextDayStart(m_dayStart, plan.tasks.first(), WallClockNow());
    m_model.ResetStates();
    m_model.SetCurrent(0, Phase::Waiting);
    // The new day's start is passed as the ready time, not the present moment.
    ScheduleCurrent(m_dayStart);
}

// A loop of the plan's that already runs is left running and its task stays Running; when it ends,
// the task is finished as usual and Advance keeps the pause.
void PlanController::Pause(const QString& why) {
    if (!Active())
        return;
    m_wake.stop();
    if (m_starter.PreparingFor(StartFor::Plan)) {
        m_starter.Cancel(StartFor::Plan);
        SetTaskState(TaskState::Waiting);
    } else if (m_model.Status(m_model.Current()).state == TaskState::Waiting) {
        // Same state again, but the status is written without a start time, so none is shown while
        // paused.
        SetTaskState(TaskState::Waiting);
    }
    m_model.SetCurrent(m_model.Current(), Phase::Paused);
    m_log.AppendLog(GbkFromQString(u"计划已暂停："_s + why));
}

void PlanController::OnLoopPhase(LoopController& loop, LoopState::Phase phase) {
    if (phase != LoopState::Phase::Running || m_starter.Clicking(StartFor::Plan))
        return;
    if (&loop == m_running && m_holding) {
        // Started again after the lost connection: the task goes on.
        m_holding = false;
        return;
    }
    if (&loop == m_running)
        return;
    Pause(u"手动开始了挂机"_s);
}

void PlanController::OnLoopStopped(LoopController& loop) {
    if (&loop != m_running)
        return;
    const LoopStopCause cause = loop.Runner().LastStopCause();
    // Comes before the causes, because a stop asked for by the plan must neither finish the task
    // nor pause.
    if (m_stopping) {
        m_stopping = false;
        m_running = nullptr;
        return;
    }
    switch (cause) {
    case LoopStopCause::Task:
    case LoopStopCause::Condition:
        m_log.AppendLog(GbkFromQString(u"计划第 %1 项完成"_s.arg(m_model.Current() + 1)));
        FinishTask(TaskState::Done);
        return;
    case LoopStopCause::Player:
        // A stop by hand: the task waits, and so does the plan, until it is started again; what
        // it had done counts on.
        m_done = CurrentCounts();
        // Cleared only after the counts are taken, and before the next save: with 4 earlier runs
        // and 3 new ones m_done is 7, and a loop still set would add its 3 again.
        m_running = nullptr;
        SetTaskState(TaskState::Waiting);
        Pause(u"挂机被手动停止"_s);
        return;
    case LoopStopCause::Loop: {
        // Either way the task fails and the plan goes on; the suspended flag only chooses the
        // reason.
        const QString why =
            m_ctx.automation.suspended.load() != 0 ? u"账号使用过度"_s : u"挂机自行停止"_s;
        FinishTask(TaskState::Failed, why);
        return;
    }
    case LoopStopCause::Connection: {
        // The task keeps its place: once the client is back its loop goes on, and its runner
        // keeps the task's end for it.
        m_holding = true;
        return;
    }
    }
}

// Does nothing unless the task was held by a lost connection and the plan is still Running, so a
// plan paused or stopped meanwhile is not revived.
void PlanController::OnReconnected() {
    if (!m_holding || m_running == nullptr || m_model.CurrentPhase() != Phase::Running)
        return;
    if (!m_running->State().IsIdle()) {
        m_holding = false; // the loop went on by itself
        return;
    }
    m_holding = false;
    m_done = CurrentCounts();
    m_running = nullptr;
    m_log.AppendLog(GbkFromQString(u"连接恢复，计划第 %1 项继续"_s.arg(m_model.Current() + 1)));
    BeginTask();
}

// Replaces the whole status: a reason or start time not given here is erased.
void PlanController::SetTaskState(TaskState state, const QString& reason,
                                  const QDateTime& nextStart) {
    m_model.SetTaskStatus(m_model.Current(), {state, reason, nextStart});
}

QString PlanController::TaskLabel() const {
    const plan::Plan& plan = m_model.GetPlan();
    if (m_model.Current() >= plan.tasks.size())
        return {};
    const plan::PlanTask& task = plan.tasks[m_model.Current()];
    return plan::KindText(task.kind) + u" · "_s + plan::ChoiceText(task) + u" · 直到 "_s +
           plan::EndText(task.until);
}
void PlanController::Tell(const QString& event, const QString& reason, const QString& text) {
    // Loaded once, so the pointer tested is the one used; without a sink the news is dropped.
    if (PlayerNewsSink* news = m_ctx.news.load())
        news->Tell({event, reason, text});
}
} // namespace xy::play
