#pragma once

// The day's plan of a working folder, kept in plan.ini (UTF-8 INI):
//
//   [plan]
//   version = 1
//   repeat = daily          ; daily: again each day at the first task's time; once: once through
//   [task1]
//   kind = wild             ; wild, temple or credit
//   map = 20101             ; wild: travel there first (empty: stay)
//   monster = 小火猴        ; wild: by list position (1 is the first) or by name
//   skill = 2
//   until = battles:20      ; battles:N, minutes:N, level:N, at:HH:MM or none
//   start = 08:00           ; after (the task before it has ended) or HH:MM
//   [task2]
//   kind = temple
//   method = 2              ; temple: 0 to 3, or the method's name
//   pet = 喵喵              ; temple: the pet to level must stand where the method wants it
//   until = level:40
//   [task3]
//   kind = credit
//   project = 2             ; credit: 0 to 2, or the project's name
//   until = at:23:00
//
// Tasks run in the order of their section numbers. A file that cannot be understood is not run:
// every problem is said with its line. Writing replaces the whole file at once.

#include "plan/plan_task.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace xy::plan {

enum class Repeat { Daily, Once };

struct Plan {
    Repeat repeat = Repeat::Once;
    QList<PlanTask> tasks;

    bool operator==(const Plan&) const = default;
};

inline constexpr int kPlanFileVersion = 1;
// A plan file is a few kilobytes: past this it is not read.
inline constexpr qint64 kPlanReadLimit = 1 << 20;
// The problems of a file that are said one by one.
inline constexpr qsizetype kProblemsSaid = 20;

QString PlanFileName(); // "plan.ini"

struct PlanRead {
    Plan plan;
    bool exists = false; // there was a file
    // Empty: the plan may run. At most kProblemsSaid lines and one that counts the rest; a line's
    // text is quoted by its first characters only.
    QStringList problems;
    bool Ok() const { return problems.isEmpty(); }
};

PlanRead ParsePlan(const QByteArray& bytes);
// A missing file is an empty plan; one that cannot be read says why.
PlanRead LoadPlan(const QString& path);

QByteArray PlanBytes(const Plan& plan);
// Atomic: the old file stays whole when the new one cannot be written. False when nothing was
// written.
bool SavePlan(const QString& path, const Plan& plan);

} // namespace xy::plan
