#include "loop_runner.h"

#include "util/delay.h"
#include "util/gbk.h"
#include "util/wall_clock.h"

#include <utility>

namespace xy {

namespace {

// How often a worker looks whether the connection is back.
constexpr int kConnectionPollMs = 200;

int LevelOf(const PetRecord& pet) {
    bool ok = false;
    const int level = QString::fromStdString(pet.level).toInt(&ok);
    return ok ? level : 0;
}

} // namespace

RunControl::RunControl(RunContext& ctx, std::stop_token stop, const LoopRunner& runner)
    : ScriptPlayer(ctx, std::move(stop)), m_runner(runner) {}

bool RunControl::Running() const {
    return m_runner.Running();
}

LoopRunner::LoopRunner(RunContext& ctx, LoopState* state, QObject* parent)
    : QObject(parent), m_ctx(ctx),
      m_ownState(state == nullptr ? std::make_unique<LoopState>() : nullptr),
      m_state(state == nullptr ? *m_ownState : *state) {}

LoopRunner::~LoopRunner() {
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void LoopRunner::Start(Loop loop, bool continueCounts) {
    {
        std::lock_guard lock(m_mutex);
        m_loop = std::make_shared<const Loop>(std::move(loop));
        m_state.Set(LoopState::Phase::Running);
        m_cause = LoopStopCause::Player;
        m_reason.clear();
        if (!continueCounts || !m_started.isValid()) {
            m_runs = 0;
            m_startedSteady = std::chrono::steady_clock::now();
            m_started = WallClockNow();
            // A task's end holds for the loop it started, and only for that one; a loop that
            // goes on after a reconnection keeps it.
            m_taskConditions = std::exchange(m_nextTaskConditions, StopConditions{});
            m_checkTaskAtStart = true;
        }
        if (m_active.load())
            return; // the worker finishing its run goes on with this loop
        m_active.store(true);
    }
    // A worker that has ended its loop only has to return: joining it does not wait for a run.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::jthread([this](std::stop_token stop) { Work(std::move(stop)); });
}

// The state changes under the lock: the worker that decides why its loop ends sees a stop click
// either before or after, never half of one.
void LoopRunner::RequestStop() {
    std::lock_guard lock(m_mutex);
    if (m_state.IsRunning())
        m_state.Set(LoopState::Phase::Stopping);
}

void LoopRunner::StopFor(LoopStopCause cause, const QString& why) {
    std::lock_guard lock(m_mutex);
    // A worker that has ended its loop already has said why.
    if (!m_state.IsRunning() || !m_active.load())
        return;
    m_state.Set(LoopState::Phase::Stopping);
    m_cause = cause;
    m_reason = why;
}

void LoopRunner::SetStopConditions(const StopConditions& conditions, StatusLog* log) {
    std::lock_guard lock(m_mutex);
    m_conditions = conditions;
    m_log = log;
}

void LoopRunner::SetTaskConditions(const StopConditions& conditions) {
    std::lock_guard lock(m_mutex);
    m_nextTaskConditions = conditions;
}

LoopStopCause LoopRunner::LastStopCause() const {
    std::lock_guard lock(m_mutex);
    return m_cause;
}

QString LoopRunner::LastStopReason() const {
    std::lock_guard lock(m_mutex);
    return m_reason;
}

int LoopRunner::RunsCompleted() const {
    std::lock_guard lock(m_mutex);
    return m_runs;
}

bool LoopRunner::Running() const {
    return m_active.load() && m_state.IsRunning();
}

bool LoopRunner::Active() const {
    return m_active.load();
}

bool LoopRunner::WaitWhileConnectionDown(RunControl& control) const {
    while (control.ConnectionDown() && Running())
        if (!Delay(kConnectionPollMs, control.StopToken()))
            return false;
    return true;
}

std::optional<LoopRunner::Met> LoopRunner::CheckTaskEndAtStart() {
    LoopProgress progress;
    StopConditions task;
    StatusLog* log = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!std::exchange(m_checkTaskAtStart, false) || !m_taskConditions.until.isValid())
            return std::nullopt;
        // Only the moment: a count or a level is met by runs, and the run that meets it plays.
        task.until = m_taskConditions.until;
        progress.started = m_started;
        log = m_log;
    }
    progress.now = WallClockNow();
    std::optional<QString> line = MetStopCondition(task, progress);
    if (!line)
        return std::nullopt;
    if (log != nullptr)
        log->AppendLog(GbkFromQString(*line));
    return Met{LoopStopCause::Task, *line};
}

std::optional<LoopRunner::Met> LoopRunner::CheckStopConditions() {
    LoopProgress progress;
    StopConditions conditions;
    StopConditions task;
    StatusLog* log = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_checkTaskAtStart = false;
        progress.runs = ++m_runs;
        const auto real = std::chrono::steady_clock::now() - m_startedSteady;
        progress.running =
            std::chrono::duration_cast<std::chrono::milliseconds>(real / TimeScale());
        progress.started = m_started;
        conditions = m_conditions;
        task = m_taskConditions;
        log = m_log;
    }
    if (conditions == StopConditions{} && task == StopConditions{})
        return std::nullopt;
    progress.firstPetLevel = LevelOf(m_ctx.petBag.Get().Slot(1));
    progress.now = WallClockNow();
    std::optional<Met> met;
    if (std::optional<QString> line = MetStopCondition(conditions, progress))
        met = Met{LoopStopCause::Condition, *line};
    else if (std::optional<QString> taskLine = MetStopCondition(task, progress))
        met = Met{LoopStopCause::Task, *taskLine};
    if (met && log != nullptr)
        log->AppendLog(GbkFromQString(met->line));
    return met;
}

void LoopRunner::Work(std::stop_token stop) {
    RunControl control(m_ctx, stop, *this);
    for (;;) {
        const bool wasDown = control.ConnectionDown();
        if (!WaitWhileConnectionDown(control))
            return;
        // A task whose end has come by the time its loop really starts plays no run.
        if (const std::optional<Met> ended = CheckTaskEndAtStart()) {
            std::lock_guard lock(m_mutex);
            if (m_state.IsRunning()) {
                m_cause = ended->cause;
                m_reason = ended->line;
                m_active.store(false);
                break;
            }
        }
        std::shared_ptr<const Loop> loop;
        bool skip = false;
        {
            std::lock_guard lock(m_mutex);
            loop = m_loop;
            // Stopped while the connection was down: no run.
            skip = wasDown && !m_state.IsRunning();
        }
        const bool goOn = !skip && loop->run(control);
        if (stop.stop_requested())
            return;
        // A run that a lost connection cut is abandoned; the next one starts afresh.
        const bool cut = !skip && control.ConnectionDown();
        std::optional<Met> met;
        if (!skip && !cut) {
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT runFinished(); }, Qt::QueuedConnection);
            if (goOn)
                met = CheckStopConditions();
        }
        {
            std::lock_guard lock(m_mutex);
            const bool running = m_state.IsRunning();
            if (!cut && (!goOn || met || !running)) {
                if (running && met) {
                    m_cause = met->cause;
                    m_reason = met->line;
                } else if (running) {
                    m_cause = LoopStopCause::Loop;
                    m_reason.clear();
                }
                // The state stays as it is until the window thread sets it idle below.
                m_active.store(false);
                break;
            }
            // A Start during the run may have handed over a new loop: its pause between runs
            // applies from now on.
            loop = m_loop;
        }
        // A pause between runs that a lost connection cut is no end of the worker: the loop
        // waits for the connection as after a cut run, and a stop meanwhile ends it as any stop.
        if (!cut && loop->betweenRuns && !loop->betweenRuns(control) && stop.stop_requested())
            return;
    }
    // Dropped by Qt when the runner is gone; the runner joins this thread before that.
    QMetaObject::invokeMethod(this, &LoopRunner::OnWorkerEnded, Qt::QueuedConnection);
}

void LoopRunner::OnWorkerEnded() {
    std::shared_ptr<const Loop> loop;
    {
        std::lock_guard lock(m_mutex);
        // A start after the worker had ended its loop has begun a new one: nothing to tidy.
        if (m_active.load())
            return;
        loop = m_loop;
    }
    m_state.Set(LoopState::Phase::Idle);
    if (loop && loop->stopped)
        loop->stopped();
    Q_EMIT loopStopped();
}

} // namespace xy
