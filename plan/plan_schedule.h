#pragma once

// When the plan's tasks start, on the plan's day: pure functions of the tasks and the clock.
//
// A day begins when the plan is started, or at its first task's time when that task has one (the
// same date: a plan started after that time begins at once). A task's own time of day is the first
// moment at that time from the day's beginning on, so that a day that runs past midnight keeps its
// order. A task never starts before the one before it has ended. A daily plan begins again on the
// next date at its first task's time (or at the time of day it began, when that task has none).
// A time of day that the clock skips or shows twice is read as util/time_of_day.h says.

#include "util/play_options.h"
#include "plan/plan_task.h"

#include <QDateTime>

namespace xy::plan {

// The beginning of the day of a plan started at now whose first task is first.
QDateTime DayStart(const PlanTask& first, const QDateTime& now);

// When a task may start in the day that began at dayStart, once it is ready (the task before it
// has ended, or the day has begun).
QDateTime TaskStartTime(const QDateTime& dayStart, const TaskStart& start, const QDateTime& ready);

// When a task that ends at a time of day ends in the day that began at dayStart; invalid for any
// other end.
QDateTime TaskEndTime(const QDateTime& dayStart, const TaskEnd& end);

// The beginning of the next day of a daily plan whose day began at dayStart, now that the day's
// last task has ended: the next date at the first task's time; a day that ran past that time into
// a later date begins at once, on that date.
QDateTime NextDayStart(const QDateTime& dayStart, const PlanTask& first, const QDateTime& now);

// A task's end as the loop's stop conditions, in the day that began at dayStart: an end at a
// time of day is that moment of the day, whenever the loop starts; battles and minutes count on
// from what the task had done (a task that goes on after a restart), at least one more run or
// second.
StopConditions ConditionsFor(const TaskEnd& end, const QDateTime& dayStart,
                             const TaskCounts& done = {});

// How long to wait for at, from now, in milliseconds of the game's clock: at most maxMs, so that a
// changed clock is looked at again; 0 when it has come.
qint64 WaitMs(const QDateTime& now, const QDateTime& at, qint64 maxMs);

} // namespace xy::plan
