/*
 * Works out the plan's moments from the day's beginning, not from the current date, so a day that
 * passes midnight keeps its order. DayStart or NextDayStart gives that beginning, and the other
 * functions take it as dayStart. Nothing is stored here; the caller passes in the clock.
 */
#include "plan_schedule.h"

#include "util/time_of_day.h"

#include <algorithm>

namespace xy::plan {

namespace {

// The moment of the local clock at which date shows at, to the second.
QDateTime At(const QDate& date, const QTime& at) {
    return LocalMomentOn(date, at).addSecs(at.second());
}

} // namespace

QDateTime DayStart(const PlanTask& first, const QDateTime& now) {
    if (!first.start.at)
        return now;
    return LocalMomentOn(now.toLocalTime().date(), *first.start.at);
}

QDateTime TaskStartTime(const QDateTime& dayStart, const TaskStart& start, const QDateTime& ready) {
    if (!start.at)
        return ready;
    // In a day begun at 20:00, a start of 01:00 is the 01:00 after midnight; if the task before it
    // ends at 02:00, it is 02:00.
    return std::max(ready, TimeOfDayAtOrAfter(dayStart, *start.at));
}

QDateTime TaskEndTime(const QDateTime& dayStart, const TaskEnd& end) {
    if (end.kind != TaskEnd::Kind::At)
        return {};
    return TimeOfDayAtOrAfter(dayStart, end.at);
}

QDateTime NextDayStart(const QDateTime& dayStart, const PlanTask& first, const QDateTime& now) {
    const QDateTime began = dayStart.toLocalTime();
    // The first task's time is cut to the minute, while a day without one repeats its own time of
    // day with its seconds.
    const QTime at =
        first.start.at ? QTime(first.start.at->hour(), first.start.at->minute()) : began.time();
    QDateTime next = At(began.date().addDays(1), at);
    // Ran past the next day's time: that day begins now.
    if (At(began.date().addDays(2), at) <= now)
        next = At(now.toLocalTime().date(), at);
    return next;
}

StopConditions ConditionsFor(const TaskEnd& end, const QDateTime& dayStart,
                             const TaskCounts& done) {
    StopConditions conditions;
    switch (end.kind) {
    case TaskEnd::Kind::None:
        break;
    case TaskEnd::Kind::Battles:
        // 20 battles with 15 done leave 5; with 20 done, 1 is still asked for.
        conditions.runs = std::max(1, end.count - done.runs);
        break;
    case TaskEnd::Kind::Minutes:
        // The loop takes hours: 90 minutes are 1.5. With 10 of 30 minutes run, 1,200,000 ms
        // remain, a third of an hour.
        conditions.hours =
            done.ranMs == 0
                ? end.count / 60.0
                : static_cast<double>(std::max<qint64>(end.count * 60'000LL - done.ranMs, 1000)) /
                      3'600'000.0;
        break;
    case TaskEnd::Kind::Level:
        conditions.level = end.count;
        break;
    case TaskEnd::Kind::At:
        conditions.until = TaskEndTime(dayStart, end);
        break;
    }
    return conditions;
}

qint64 WaitMs(const QDateTime& now, const QDateTime& at, qint64 maxMs) {
    // A moment already past gives a negative difference, which becomes 0. maxMs must not be
    // negative.
    return std::clamp<qint64>(now.msecsTo(at), 0, maxMs);
}

} // namespace xy::plan
