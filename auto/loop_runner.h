#pragma once

// The run model of the automation loops (wild battles, the temple methods, credit farming).
//
// A loop works in runs: one battle, one method script, one farming cycle. Runs play one after
// another on a worker thread that the loop owns; a run is never interrupted by the player. The
// run switch is the loop's one run state (LoopState, kept in the loop's model), which the start
// button's caption follows: Start makes it running, RequestStop stopping, and the worker reads
// it at the end of every run (and a run may poll it, as credit farming does each second). When
// it is no longer running, or the run itself says the loop must stop, the worker ends; on the
// window thread the state becomes idle and the loop's stopped() tidies up.
//
//   LoopRunner runner(ctx, &model.Loop());        // on the window thread, beside the window
//   runner.Start({.run = [&](RunControl& run) {  // the state is running: the stop caption shows
//                     return run.Play(script);   // true: the loop may go on
//                 },
//                 .stopped = [&] { /* restore the idle window */ }});
//   runner.RequestStop();                        // the stop click: takes effect after the run
//
// At most one run of a loop is in progress: a Start while the last run of a stopped loop is
// still playing does not start a second worker; that worker takes the new loop over at the end
// of its run. Destroying the runner (the program ends) cuts the pauses short and joins the
// worker, within a second; nothing is sent after that.
//
// While the zone connection is down (AutomationState::connectionDown) no run starts: the run that
// the loss cut is abandoned, and the worker waits until the client is back on its map or the loop
// is stopped. After each completed run the stop conditions are checked; the first one met ends
// the loop with a log line that names it. A plan's task may add its own end (SetTaskConditions),
// which its runner alone keeps and checks: before the first run of the start (an end at a moment
// that has come already ends the loop at once) and after each run, after the options' conditions.

#include "auto/battle_script.h"
#include "auto/stop_conditions.h"
#include "models/loop_state.h"
#include "session/status_log.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace xy {

class LoopRunner;

// What a run is given on the worker: the script player (its pauses end early only when the
// program ends) and the run switch.
class RunControl : public ScriptPlayer {
public:
    RunControl(RunContext& ctx, std::stop_token stop, const LoopRunner& runner);
    // The run switch: false once the player has asked the loop to stop.
    bool Running() const;

private:
    const LoopRunner& m_runner;
};

// Why a loop stopped.
enum class LoopStopCause {
    Player,     // the stop click
    Loop,       // the run said so (the over-use notice, a choice without codes)
    Condition,  // a stop condition was met
    Connection, // the connection was lost and is not coming back
    Task,       // the end of the plan's task that runs the loop was met
};

class LoopRunner : public QObject {
    Q_OBJECT
public:
    struct Loop {
        // One run, on the worker. Returns whether the loop may go on (false: a stop condition of
        // the loop's own, such as the over-use notice). Its result is ignored when the program
        // is ending.
        std::function<bool(RunControl&)> run;
        // On the worker between two runs, when the loop goes on (clear a flag, pause). Returns
        // false when the program is ending or the connection went down meanwhile; the worker then
        // waits for the connection or the stop, as after a run that the loss cut.
        std::function<bool(RunControl&)> betweenRuns = {};
        // On the window thread once the loop has stopped and no run is in progress any more:
        // restore the idle window. Not called when the program ends.
        std::function<void()> stopped = {};
    };

    // Lives on the window thread; ctx and state must outlive it. The state is the loop's run
    // state as its model keeps it, and only this runner changes it; a loop that no model shows
    // (null) keeps its run state in the runner.
    explicit LoopRunner(RunContext& ctx, LoopState* state = nullptr, QObject* parent = nullptr);
    // Ends the worker: its pauses end at once and it is joined.
    ~LoopRunner() override;

    // The start click: the state becomes running and the worker starts, or the loop is handed to
    // the worker that is still finishing a run. continueCounts: the loop goes on after a
    // reconnection or a new sign-in, so the stop conditions count its runs and its time on from
    // its last start instead of from now.
    void Start(Loop loop, bool continueCounts = false);
    // The stop click: the state becomes stopping; the run in progress plays to its end, then the
    // loop stops.
    void RequestStop();
    // A stop that the player did not ask for (the connection is lost for good); why is shown.
    void StopFor(LoopStopCause cause, const QString& why);

    // The stop conditions from the next run on; the line that names one met goes to log, which
    // must outlive the runner.
    void SetStopConditions(const StopConditions& conditions, StatusLog* log);
    // The end of the plan's task that starts the loop next, checked after the options' stop
    // conditions; none (the default) for a loop the player starts. Window thread, before Start.
    void SetTaskConditions(const StopConditions& conditions);
    // Why the loop stopped last, and the text that says so (empty for the stop click).
    LoopStopCause LastStopCause() const;
    QString LastStopReason() const;
    // Runs completed since the last start click; any thread.
    int RunsCompleted() const;

    // The run switch: whether the state is running and a worker plays its runs (a worker that
    // has ended its loop on its own leaves the state to the window thread); any thread.
    bool Running() const;
    const LoopState& State() const { return m_state; }
    // Whether a worker plays runs (or finishes its last one); any thread.
    bool Active() const;

Q_SIGNALS:
    // On the window thread, after Loop::stopped.
    void loopStopped();
    // On the window thread, after every run the worker completes.
    void runFinished();

private:
    void Work(std::stop_token stop);
    void OnWorkerEnded();
    // Waits while the connection is down; false when the program is ending.
    bool WaitWhileConnectionDown(RunControl& control) const;
    struct Met {
        LoopStopCause cause;
        QString line;
    };
    // After a completed run: the stop condition met, with its line, or nothing.
    std::optional<Met> CheckStopConditions();
    // Before the first run of a start: the task's end at a moment, when it has come already.
    std::optional<Met> CheckTaskEndAtStart();

    RunContext& m_ctx;
    std::unique_ptr<LoopState> m_ownState; // for a loop without a model
    // Set on the window thread under m_mutex, read anywhere; its slots do not call the runner.
    LoopState& m_state;
    // Written under m_mutex, read anywhere: a worker plays runs or finishes its last one.
    std::atomic<bool> m_active{false};
    mutable std::mutex m_mutex; // guards the members below; never held while waiting
    std::shared_ptr<const Loop> m_loop;
    StopConditions m_conditions;
    StopConditions m_taskConditions; // of the loop that runs now
    StopConditions m_nextTaskConditions;
    bool m_checkTaskAtStart = false; // the task's end is looked at before the start's first run
    StatusLog* m_log = nullptr;
    LoopStopCause m_cause = LoopStopCause::Player;
    QString m_reason;
    int m_runs = 0; // completed since the start click
    std::chrono::steady_clock::time_point m_startedSteady;
    QDateTime m_started;
    std::jthread m_worker; // window thread only
};

} // namespace xy
