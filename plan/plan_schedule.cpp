#include "plan_schedule.h"

#include <algorithm>

namespace xy::plan {

namespace {

// The same clock (local time or the offset of like), another date and time.
QDateTime At(const QDateTime& like, const QDate& date, const QTime& time) {
    QDateTime moment = like;
    moment.setDate(date);
    moment.setTime(time);
    return moment;
}

} // namespace

QDateTime FirstTimeOfDayFrom(const QDateTime& from, const QTime& at) {
    QDateTime moment = At(from, from.date(), QTime(at.hour(), at.minute()));
    if (moment < from)
        moment = moment.addDays(1);
    return moment;
}

QDateTime DayStart(const PlanTask& first, const QDateTime& now) {
    if (!first.start.at)
        return now;
    return At(now, now.date(), QTime(first.start.at->hour(), first.start.at->minute()));
}

QDateTime TaskStartTime(const QDateTime& dayStart, const TaskStart& start, const QDateTime& ready) {
    if (!start.at)
        return ready;
    return std::max(ready, FirstTimeOfDayFrom(dayStart, *start.at));
}

QDateTime TaskEndTime(const QDateTime& dayStart, const TaskEnd& end) {
    if (end.kind != TaskEnd::Kind::At)
        return {};
    return FirstTimeOfDayFrom(dayStart, end.at);
}

QDateTime NextDayStart(const QDateTime& dayStart, const PlanTask& first, const QDateTime& now) {
    const QTime at = first.start.at ? *first.start.at : dayStart.time();
    const QTime minute(at.hour(), at.minute(), first.start.at ? 0 : at.second());
    QDateTime next = At(dayStart, dayStart.date().addDays(1), minute);
    // Ran past the next day's time: that day begins now.
    if (next.addDays(1) <= now)
        next = At(now, now.date(), minute);
    return next;
}

StopConditions ConditionsFor(const TaskEnd& end) {
    StopConditions conditions;
    switch (end.kind) {
    case TaskEnd::Kind::None:
        break;
    case TaskEnd::Kind::Battles:
        conditions.runs = end.count;
        break;
    case TaskEnd::Kind::Minutes:
        conditions.hours = end.count / 60.0;
        break;
    case TaskEnd::Kind::Level:
        conditions.level = end.count;
        break;
    case TaskEnd::Kind::At:
        conditions.at = end.at;
        break;
    }
    return conditions;
}

qint64 WaitMs(const QDateTime& now, const QDateTime& at, qint64 maxMs) {
    return std::clamp<qint64>(now.msecsTo(at), 0, maxMs);
}

} // namespace xy::plan
