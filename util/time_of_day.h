#pragma once

// A time of day to the minute ("08:00") as the player writes it in plan.ini, options.ini and the
// windows, and the moment it names on a date of the local clock.
//
// Where the clock jumps, a time of day still names one moment of each date: a time that the
// spring's change skips (02:30 when the clocks go from 02:00 to 03:00) is the first moment after
// the gap (03:00), and a time that the autumn's change shows twice is its first showing. So a
// daily start at 02:30 happens once on every date, and never a day early or late.

#include <QDateTime>
#include <QStringView>
#include <QTime>

#include <optional>

namespace xy {

// "H:MM" or "HH:MM" (blanks around it allowed), 00:00 to 23:59; nothing for other text.
std::optional<QTime> ParseTimeOfDay(QStringView text);
// "HH:MM", or empty for none.
QString TimeOfDayText(const std::optional<QTime>& time);

// The moment of the local clock at which date shows at (seconds dropped), by the rule above.
QDateTime LocalMomentOn(const QDate& date, const QTime& at);

// The first moment at or after from (local time) that is at's moment of its date.
QDateTime TimeOfDayAtOrAfter(const QDateTime& from, const QTime& at);
// The first such moment after from.
QDateTime TimeOfDayAfter(const QDateTime& from, const QTime& at);

} // namespace xy
