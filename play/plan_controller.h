#pragma once

// The day's plan of the working folder (plan.ini) and its run: each task starts its loop when
// its time has come, through the one starter, as the player would (play::LoopStarter, then the
// loop's controller), ends when its
// end is met (the run that meets it finishes first, as a stop condition does), and the next task
// begins. A task that cannot start is marked failed with the reason, told, and the plan goes on.
// A loop the player starts or stops by hand pauses the plan until it is started again; a loop
// that the lost connection stopped keeps its task, which goes on once the client is back.
//
//   PlanController plan(folder, ctx, log, starter);
//   plan.Start();                // or the window's button, or the control channel's plan-start
//
// Between two tasks the plan waits on one single-shot timer, which fires at the next start or
// after a minute at the most, and sends nothing. A plan.ini changed from outside is read again
// once the plan does not run.

#include "plan/plan_model.h"
#include "plan/plan_progress.h"
#include "play/loop_controller.h"
#include "play/loop_starter.h"

#include <QFileSystemWatcher>
#include <QJsonValue>
#include <QObject>
#include <QTimer>

namespace xy::play {

class PlanController : public QObject {
    Q_OBJECT
public:
    // folder: the working folder. Everything given must outlive this controller; window thread.
    // Its tasks start through starter, the client's one.
    PlanController(const QString& folder, RunContext& ctx, StatusLog& log, LoopStarter& starter,
                   QObject* parent = nullptr);
    ~PlanController() override;

    // Reads plan.ini again (a plan that runs is stopped first).
    void Load();
    // Replaces the plan and writes plan.ini; false when it could not be written (the plan stays
    // as it was, and messageToShow says so). Only while the plan does not run.
    bool Save(const plan::Plan& plan);

    // Starts the plan, or resumes it at the task it stands at; false with the reason when it
    // cannot (no plan, a file that cannot be read, another loop running).
    bool Start(QString* reason = nullptr);
    // What keeps the plan of the file from running at all, in the player's words (the file's
    // problems, or a plan without tasks); empty when it may start.
    QStringList StartProblems() const;
    // Stops the plan; the running task's loop stops as with its stop click.
    void Stop();
    bool Active() const;

    // The connection is back (a reconnection, a new sign-in): the task that ran goes on.
    void OnReconnected();
    // The wait between two tasks (single shot, a minute at the most, so that a jump of the clock
    // or a machine that slept is noticed within a minute).
    const QTimer& WakeTimer() const { return m_wake; }

    plan::PlanModel& Model() { return m_model; }
    const QString& Path() const { return m_path; }
    // The control channel's "plan": null without a plan, else task, of, state and next_start.
    QJsonValue StatusJson() const;

Q_SIGNALS:
    // The day's plan has ended (every task done or failed).
    void dayFinished();
    // What the player who edits the plan must be told (a message box over the window 计划).
    void messageToShow(const QString& text);

private:
    // Sets the current task's start time, and starts it or waits for it.
    void ScheduleCurrent(const QDateTime& ready);
    void ArmTimer();
    void OnWake();
    void BeginTask();
    void OnStarted();
    void FailTask(const QString& reason);
    void FinishTask(plan::TaskState state, const QString& reason = {});
    void Advance();
    void EndDay();
    void Pause(const QString& why);
    void OnLoopPhase(LoopController& loop, LoopState::Phase phase);
    void OnLoopStopped(LoopController& loop);
    void SetTaskState(plan::TaskState state, const QString& reason = {},
                      const QDateTime& nextStart = {});
    void ShowActivity(const QString& text);
    void Tell(const QString& event, const QString& reason, const QString& text);
    QString TaskLabel() const;
    // plan.ini changed from outside (the accounts window copied a plan into the folder, the
    // player edited it): read again, at once or once the plan no longer runs.
    void OnFolderChanged();
    void ReloadIfWanted();
    QString FileStamp() const;
    // Where the plan stands, kept in the folder (plan-progress.ini) at every step and run.
    void KeepProgress();
    plan::TaskCounts CurrentCounts() const;
    // Takes up the kept progress of the day; false when there is none to go on from.
    bool GoOnFromKept(const QDateTime& now);

    QString m_path;
    QString m_progressPath;
    RunContext& m_ctx;
    StatusLog& m_log;
    plan::PlanModel m_model;
    LoopStarter& m_starter;
    QTimer m_wake; // single shot: the next start, or a minute
    QDateTime m_wakeAt;
    QDateTime m_dayStart;
    plan::TaskCounts m_done;   // of the current task, before its loop's last start
    QDateTime m_loopStartedAt; // that start
    plan::PlanProgress m_kept; // as last written
    bool m_keepFailed = false;
    LoopController* m_running = nullptr; // the loop of the task that runs
    bool m_holding = false;  // its loop was stopped by a lost connection: it goes on once back
    bool m_stopping = false; // the plan's stop: the loop stops as the player stops it
    QFileSystemWatcher m_watcher;
    QString m_loadedStamp; // of the file as last read or written here
    bool m_reloadWanted = false;
};

} // namespace xy::play
