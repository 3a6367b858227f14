#pragma once

// The run model of the automation loops (wild battles, the temple methods, credit farming).
//
// A loop works in runs: one battle, one method script, one farming cycle. Runs play one after
// another on a worker thread that the loop owns; a run is never interrupted by the player. The
// run switch is the start button's caption mirrored in an atomic: the start click turns it on
// and calls Start, the stop click turns it off with RequestStop, and the worker reads it at the
// end of every run (and a run may poll it, as credit farming does each second). When the switch
// is off, or the run itself says the loop must stop, the worker ends and the loop's stopped()
// tidies up on the window thread.
//
//   LoopRunner runner(ctx);                      // on the window thread, beside the window
//   runner.Start({.run = [&](RunControl& run) {  // after the caption has become the stop caption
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
// the loop with a log line that names it.

#include "auto/battle_script.h"
#include "auto/stop_conditions.h"
#include "session/status_log.h"

#include <QObject>
#include <QString>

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
        // false when the program is ending.
        std::function<bool(RunControl&)> betweenRuns = {};
        // On the window thread once the loop has stopped and no run is in progress any more:
        // restore the idle window. Not called when the program ends.
        std::function<void()> stopped = {};
    };

    // Lives on the window thread; ctx must outlive it.
    explicit LoopRunner(RunContext& ctx, QObject* parent = nullptr);
    // Ends the worker: its pauses end at once and it is joined.
    ~LoopRunner() override;

    // The start click, once the caption reads the stop caption: turns the run switch on and
    // starts the worker, or hands the loop to the worker that is still finishing a run.
    void Start(Loop loop);
    // The stop click: the run in progress plays to its end, then the loop stops.
    void RequestStop();
    // A stop that the player did not ask for (the connection is lost for good); why is shown.
    void StopFor(LoopStopCause cause, const QString& why);

    // The stop conditions from the next run on; the line that names one met goes to log, which
    // must outlive the runner.
    void SetStopConditions(const StopConditions& conditions, StatusLog* log);
    // Why the loop stopped last, and the text that says so (empty for the stop click).
    LoopStopCause LastStopCause() const;
    QString LastStopReason() const;

    // The run switch; any thread.
    bool Running() const;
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
    // After a completed run: the line of a stop condition met, or nothing.
    std::optional<QString> CheckStopConditions();

    RunContext& m_ctx;
    mutable std::mutex m_mutex; // guards the members below; never held while waiting
    std::shared_ptr<const Loop> m_loop;
    bool m_running = false;
    bool m_active = false;
    StopConditions m_conditions;
    StatusLog* m_log = nullptr;
    LoopStopCause m_cause = LoopStopCause::Player;
    QString m_reason;
    int m_runs = 0; // completed since the start click
    std::chrono::steady_clock::time_point m_startedSteady;
    QDateTime m_started;
    std::jthread m_worker; // window thread only
};

} // namespace xy
