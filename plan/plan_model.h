#pragma once

// The day's plan as the 计划 window and the control channel show it: the tasks in order, each
// one's state (等待, 进行中, 已完成, 失败 with the reason), the task the plan stands at, the plan's
// own state and when its next task starts. The plan's controller writes it on the window thread.

#include "plan/plan_file.h"

#include <QDateTime>
#include <QObject>

namespace xy::plan {

enum class TaskState { Waiting, Running, Done, Failed };

struct TaskStatus {
    TaskState state = TaskState::Waiting;
    QString reason = {};      // why it failed
    QDateTime nextStart = {}; // while it waits for its time; invalid otherwise

    bool operator==(const TaskStatus&) const = default;
};

// "waiting", "running", "done", "failed": as the control channel and plan-progress.ini name it.
QString TaskStateKey(TaskState state);

class PlanModel : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        Stopped,  // not started, or stopped by the player
        Waiting,  // for the next task's time
        Running,  // a task prepares or runs its loop
        Paused,   // a loop the player started or stopped by hand; goes on when resumed
        Finished, // a plan run once through has ended
    };

    explicit PlanModel(QObject* parent = nullptr);

    // Replaces the tasks; their states start afresh. Emits changed().
    void SetPlan(const Plan& plan);
    const Plan& GetPlan() const { return m_plan; }
    // The file could not be read: the plan does not run (empty: it may).
    void SetProblems(const QStringList& problems);
    const QStringList& Problems() const { return m_problems; }

    void SetTaskStatus(int index, const TaskStatus& status);
    TaskStatus Status(int index) const;
    // All tasks waiting again (a new day).
    void ResetStates();

    void SetCurrent(int index, Phase phase);
    int Current() const { return m_current; }
    Phase CurrentPhase() const { return m_phase; }
    // The next task's start while the plan waits for it.
    QDateTime NextStart() const;

    // A task's state as the window writes it: 等待, 进行中, 已完成, 失败：reason.
    static QString StateText(const TaskStatus& status);

Q_SIGNALS:
    void changed();

private:
    Plan m_plan;
    QList<TaskStatus> m_status;
    QStringList m_problems;
    int m_current = 0;
    Phase m_phase = Phase::Stopped;
};

} // namespace xy::plan
