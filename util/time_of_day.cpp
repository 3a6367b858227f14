#include "time_of_day.h"

#include <QString>

#include <algorithm>

namespace xy {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

QDateTime LocalAt(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime);
}

bool Shows(qint64 ms, const QDate& date, const QTime& at) {
    const QDateTime local = LocalAt(ms);
    return local.date() == date && local.time() == at;
}

// The first instant in (before, after] whose offset from UTC is after's: the change of the clock
// between them.
qint64 ChangeBetween(qint64 before, qint64 after) {
    const int offsetAfter = LocalAt(after).offsetFromUtc();
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (LocalAt(middle).offsetFromUtc() == offsetAfter ? after : before) = middle;
    }
    return after;
}

} // namespace

std::optional<QTime> ParseTimeOfDay(QStringView text) {
    const QStringView trimmed = text.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 1 || colon > 2 || trimmed.size() - colon - 1 != 2)
        return std::nullopt;
    int values[2] = {0, 0};
    const QStringView parts[2] = {trimmed.first(colon), trimmed.sliced(colon + 1)};
    for (int i = 0; i < 2; ++i)
        for (const QChar c : parts[i]) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            values[i] = values[i] * 10 + (c.unicode() - u'0');
        }
    if (values[0] > 23 || values[1] > 59)
        return std::nullopt;
    return QTime(values[0], values[1]);
}

QString TimeOfDayText(const std::optional<QTime>& time) {
    return time ? time->toString(QStringLiteral("HH:mm")) : QString();
}

QDateTime LocalMomentOn(const QDate& date, const QTime& at) {
    const QTime minute(at.hour(), at.minute());
    // The wall clock's reading as if it were UTC; the real instant is that less the offset, which
    // is the offset of the day before or the day after (at most one change between them).
    const qint64 wall = QDateTime(date, minute, Qt::UTC).toMSecsSinceEpoch();
    const qint64 earlier = wall - LocalAt(wall - kDayMs).offsetFromUtc() * 1000LL;
    const qint64 later = wall - LocalAt(wall + kDayMs).offsetFromUtc() * 1000LL;
    const qint64 first = std::min(earlier, later);
    const qint64 second = std::max(earlier, later);
    if (Shows(first, date, minute))
        return LocalAt(first);
    if (Shows(second, date, minute))
        return LocalAt(second);
    // Skipped by the change: the first moment after the gap.
    return LocalAt(ChangeBetween(first, second));
}

QDateTime TimeOfDayAtOrAfter(const QDateTime& from, const QTime& at) {
    if (!from.isValid())
        return {};
    const QDateTime local = from.toLocalTime();
    for (QDate date = local.date().addDays(-1);; date = date.addDays(1))
        if (const QDateTime moment = LocalMomentOn(date, at); moment >= from)
            return moment;
}

QDateTime TimeOfDayAfter(const QDateTime& from, const QTime& at) {
    return TimeOfDayAtOrAfter(from.addMSecs(1), at);
}

} // namespace xy
