#pragma once

// Where the day's plan stands, kept in the working folder (plan-progress.ini) each time it moves:
// the day's beginning, the task it stands at, every task's state and the counts of the task that
// runs. A client started again the same day (after a crash, a kill, a restart of the service)
// goes on from there instead of playing the day again. The file belongs to the plan it was
// written for: another plan.ini begins its day afresh.

#include "plan/plan_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace xy::plan {

struct PlanProgress {
    QByteArray plan; // the fingerprint of the plan it belongs to (PlanFingerprint)
    QDateTime dayStart;
    int task = 0; // the task it stands at, 0 is the first
    QList<TaskStatus> states;
    TaskCounts counts; // of that task

    bool operator==(const PlanProgress&) const = default;
};

QString ProgressFileName(); // "plan-progress.ini"

QByteArray PlanFingerprint(const Plan& plan);

QByteArray ProgressBytes(const PlanProgress& progress);
// Nothing for a file that is not one (damaged, of another version).
std::optional<PlanProgress> ParseProgress(const QByteArray& bytes);
// Atomic: the old file stays whole when the new one cannot be written.
bool SaveProgress(const QString& path, const PlanProgress& progress);
std::optional<PlanProgress> LoadProgress(const QString& path);

// Whether a plan started at now goes on from progress: the same plan, a task still to play (a
// day played to its end begins afresh), and the day after progress's day not yet begun.
bool GoesOnFrom(const PlanProgress& progress, const Plan& plan, const QDateTime& now);

} // namespace xy::plan
