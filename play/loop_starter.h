#pragma once

// The one way a loop starts without a click (--start wild, the control channel's start, the
// plan's tasks), exactly as the player would: the main view's button opens the loop's view (and
// asks for the pet bag), the travel when a map is wanted, a wait for the lists the choice needs,
// the choice made in the loop's model, and the start click through the loop's controller
// (LoopController).
//
//   LoopStarter starter(views, ctx, log, {&wild, &wildModel, &fast, &fastModel, ...});
//   connect(&starter, &LoopStarter::started, ...);   // the loop runs
//   connect(&starter, &LoopStarter::failed, ...);    // it will not; the reason, in Chinese
//   starter.Begin(task, task's end as stop conditions, StartFor::Plan);
//
// One start at a time, and never beside a running loop: a start asked for while another one is
// being prepared or while a loop runs is refused. A loop that has been stopped and still finishes
// its last run is let finish first. It waits for the lists at most a minute, looking five times a
// second, and sends nothing while it waits but the travel.

#include "util/play_options.h"
#include "game/run_context.h"
#include "plan/plan_task.h"
#include "session/status_log.h"

#include <QObject>
#include <QTimer>

namespace xy {
class CreditFarmingModel;
class FastLevellingModel;
class WildBattleModel;
} // namespace xy

namespace xy::play {

class LoopController;
class LoopViews;

// Who asked for a start: each is told the outcome of its own.
enum class StartFor { CommandLine, Channel, Plan };

class LoopStarter : public QObject {
    Q_OBJECT
public:
    struct Loops {
        LoopController* wild;
        WildBattleModel* wildModel;
        LoopController* fast;
        FastLevellingModel* fastModel;
        LoopController* credit;
        CreditFarmingModel* creditModel;
    };

    // Everything given must outlive this starter; window thread.
    LoopStarter(LoopViews& views, RunContext& ctx, StatusLog& log, Loops loops,
                QObject* parent = nullptr);

    // A temple method then waits for a pet bag list that came after its start (PetBagListed), so
    // that the line-up it checks is the bag as it is; unwatched, the bag as last listed counts.
    void WatchPetBag(bool watched) { m_bagWatched = watched; }
    void PetBagListed() { m_bagListed = true; }

    // Why a start cannot be made now: another start is being prepared, or a loop runs (empty:
    // it can).
    QString Refusal(plan::TaskKind kind) const;
    // Starts preparing, or refuses (failed) as Refusal says; a start that by itself still
    // prepares is dropped for this one. A refusal or a failure of a start not asked for by the
    // plan is said in the status log ("自动开始刷野失败：…").
    void Begin(const plan::PlanTask& task, const StopConditions& end, StartFor by);
    // Drops a start still preparing that by asked for; a loop already started runs on.
    void Cancel(StartFor by);
    bool Preparing() const { return m_poll.isActive(); }
    bool PreparingFor(StartFor by) const { return Preparing() && m_by == by; }
    // The kind of the start being prepared.
    plan::TaskKind PreparedKind() const { return m_task.kind; }
    // True only during the start click that by asked for: the loop's state changes then are its.
    bool Clicking(StartFor by) const { return m_clicking && m_by == by; }

    // The loop of a kind of task.
    LoopController& LoopOf(plan::TaskKind kind) const;
    const Loops& AllLoops() const { return m_loops; }

    static constexpr int kPollMs = 200;
    static constexpr int kGiveUpMs = 60000;

Q_SIGNALS:
    void started(xy::plan::TaskKind kind, xy::play::StartFor by);
    void failed(const QString& reason, xy::play::StartFor by);

private:
    void Poll();
    // The loop's button, the pet bag and the refill of an empty monster list, once every loop is
    // idle.
    void Open();
    bool AllIdle() const;
    // Whether the task's lists are there; fills missing with what is not.
    bool Ready(QString& missing);
    void StartWild();
    void StartTemple();
    void StartCredit();
    void Click(LoopController& loop);
    void Fail(const QString& reason);
    void Tell(const QString& reason, plan::TaskKind kind, StartFor by);

    LoopViews& m_views;
    RunContext& m_ctx;
    StatusLog& m_log;
    Loops m_loops;
    plan::PlanTask m_task;
    StopConditions m_end;
    StartFor m_by = StartFor::Plan;
    QTimer m_poll;
    int m_waitedMs = 0;
    bool m_opened = false;
    bool m_travelled = false;
    bool m_clicking = false;
    bool m_bagWatched = false;
    bool m_bagListed = false;
    bool m_refillMonsters = false; // the 刷野 view was opened afresh by this start
};

} // namespace xy::play
