#pragma once

// Starting a loop for someone who is not at the window (the plan, the control channel) exactly as
// the player would: the main window's button opens the loop's window (and asks for the pet bag),
// the travel when a map is wanted, a wait for the lists the choice needs, the choice made in the
// window's lists, and the start click through the loop's controller (LoopController).
//
//   LoopStarter starter(windows, ctx, log, {&wild, &fast, &credit});
//   connect(&starter, &LoopStarter::started, ...);   // the loop runs
//   connect(&starter, &LoopStarter::failed, ...);    // it will not; the reason, in Chinese
//   starter.Begin(task, task's end as stop conditions);
//
// It waits for the lists at most a minute, looking five times a second, and sends nothing while it
// waits but the travel.

#include "util/play_options.h"
#include "game/run_context.h"
#include "plan/plan_task.h"
#include "session/status_log.h"

#include <QObject>
#include <QTimer>

namespace xy::ui {
class WindowRegistry;
}

namespace xy::controllers {

class CreditFarmingController;
class FastLevellingController;
class LoopController;
class PetBagController;
class WildBattleController;

class LoopStarter : public QObject {
    Q_OBJECT
public:
    struct Loops {
        WildBattleController* wild;
        FastLevellingController* fast;
        CreditFarmingController* credit;
    };

    // Everything given must outlive this starter; window thread.
    LoopStarter(ui::WindowRegistry& windows, RunContext& ctx, StatusLog& log, Loops loops,
                QObject* parent = nullptr);

    // A temple method then waits for a pet bag list that came after its start, so that the line-up
    // it checks is the bag as it is (null: the bag as last listed).
    void WatchPetBag(PetBagController* bag);
    // Starts preparing; a start still preparing is dropped for this one.
    void Begin(const plan::PlanTask& task, const StopConditions& end = {});
    // Drops a start still preparing; a loop already started runs on.
    void Cancel();
    bool Preparing() const { return m_poll.isActive(); }
    // True only during the start click: the loop's state changes then are this starter's.
    bool Clicking() const { return m_clicking; }

    // The loop of a kind of task.
    LoopController& LoopOf(plan::TaskKind kind) const;

    static constexpr int kPollMs = 200;
    static constexpr int kGiveUpMs = 60000;

Q_SIGNALS:
    void started(xy::plan::TaskKind kind);
    void failed(const QString& reason);

private:
    void Poll();
    // Whether the task's lists are there; fills reason with what is missing.
    bool Ready(QString& missing);
    void StartWild();
    void StartTemple();
    void StartCredit();
    void Click(LoopController& loop);
    void Fail(const QString& reason);
    // The main window's button of the task's loop, unless its window shows already.
    void ClientWindowPress(plan::TaskKind kind);

    ui::WindowRegistry& m_windows;
    RunContext& m_ctx;
    StatusLog& m_log;
    Loops m_loops;
    plan::PlanTask m_task;
    StopConditions m_end;
    QTimer m_poll;
    int m_waitedMs = 0;
    bool m_travelled = false;
    bool m_clicking = false;
    PetBagController* m_bag = nullptr;
    bool m_bagListed = false;
    bool m_refillMonsters = false; // the 刷野 window was opened afresh by this start
};

} // namespace xy::controllers
