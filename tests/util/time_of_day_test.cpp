// A time of day as the player writes it, and the moment it names on a date, where the clock
// jumps too.

#include "util/time_of_day.h"

#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A local moment by its UTC offset: "2027-03-28T03:00:00+02:00".
QDateTime Moment(const char* iso) {
    // The text carries its own offset, so the parsed moment is the same whatever zone the process
    // runs in.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A local QDateTime prints in ISO form without its offset, so the moment is first rebuilt with the
// offset it has at that instant. That makes 02:30 before and after an autumn change two different
// texts.
std::string Text(const QDateTime& moment) {
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

// The hour may have one or two digits, the minute must have two, and blanks around the whole are
// dropped. Signs, seconds, full-width digits and values past 23:59 give nullopt.
TEST(TimeOfDay, ReadsHoursAndMinutesAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<QTime> expected;
    };
    const Case cases[] = {
        {"08:00", QTime(8, 0)},    {"8:00", QTime(8, 0)},    {" 23:59 ", QTime(23, 59)},
        {"00:00", QTime(0, 0)},    {"24:00", std::nullopt},  {"12:60", std::nullopt},
        {"8:5", std::nullopt},     {"008:00", std::nullopt}, {"", std::nullopt},
        {"08", std::nullopt},      {"+8:00", std::nullopt},  {"08:00:00", std::nullopt},
        {"８:００", std::nullopt}, {"08:0x", std::nullopt},  {":30", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xy::ParseTimeOfDay(QString::fromUtf8(c.text)), c.expected) << c.text;
    // Both parts are padded to two digits. No time gives an empty text.
    EXPECT_EQ(xy::TimeOfDayText(QTime(7, 5)), u"07:05"_s);
    EXPECT_EQ(xy::TimeOfDayText(std::nullopt), QString());
}

struct ZoneCase {
    const char* zone;
    const char* date;
    QTime at;
    const char* expected; // with the offset the clock has then
};

// In Berlin on 2027-03-28 the clock goes from 02:00 straight to 03:00, so 02:00 and 02:30 both
// name 03:00+02:00, while 01:59 stays as it is. On 2027-10-31 02:30 comes first at +02:00 and
// again at +01:00, and the first is expected.
TEST(TimeOfDay, ATimeTheClockSkipsIsTheFirstMomentAfterAndARepeatedOneItsFirstShowing) {
    const ZoneCase cases[] = {
        {"Europe/Berlin", "2027-03-27", QTime(2, 30), "2027-03-27T02:30:00+01:00"},
        {"Europe/Berlin", "2027-03-28", QTime(2, 30), "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28", QTime(2, 0), "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28", QTime(3, 0), "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28", QTime(1, 59), "2027-03-28T01:59:00+01:00"},
        {"Europe/Berlin", "2027-10-31", QTime(2, 30), "2027-10-31T02:30:00+02:00"},
        {"Europe/Berlin", "2027-10-31", QTime(3, 0), "2027-10-31T03:00:00+01:00"},
        {"America/New_York", "2027-03-14", QTime(2, 30), "2027-03-14T03:00:00-04:00"},
        {"America/New_York", "2027-11-07", QTime(1, 30), "2027-11-07T01:30:00-04:00"},
        {"America/New_York", "2027-11-07", QTime(2, 30), "2027-11-07T02:30:00-05:00"},
    };
    for (const ZoneCase& c : cases) {
        // The zone must be in force before the moment is worked out, and the object lives until
        // the round ends, so each row is computed and compared under its own zone.
        const xy::test::TimeZoneScope zone(c.zone);
        const QDateTime moment =
            xy::LocalMomentOn(QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate), c.at);
        ASSERT_TRUE(moment.isValid()) << c.zone << " " << c.date;
        EXPECT_EQ(Text(moment), c.expected) << c.zone << " " << c.date;
        // Equality of QDateTime compares instants and ignores how they are written; the text check
        // above also pins the wall clock and the offset.
        EXPECT_EQ(moment, Moment(c.expected)) << c.zone << " " << c.date;
    }
}

// The two functions part only where the start is itself the time sought: from 08:00 on January
// 4th, the first gives that same moment and the second 08:00 on the 5th.
TEST(TimeOfDay, TheNextTimeOfDayComesOnceADayAcrossTheChanges) {
    struct Case {
        const char* zone;
        const char* from;
        QTime at;
        const char* atOrAfter;
        const char* after;
    };
    const Case cases[] = {
        // The day before the gap: the next 02:30 is the gap's end, not a day late.
        {"Europe/Berlin", "2027-03-27T03:00:00+01:00", QTime(2, 30), "2027-03-28T03:00:00+02:00",
         "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28T03:00:00+02:00", QTime(2, 30), "2027-03-28T03:00:00+02:00",
         "2027-03-29T02:30:00+02:00"},
        // In the repeated hour after its first 02:30: the next is tomorrow's, not the second one.
        {"Europe/Berlin", "2027-10-31T02:40:00+02:00", QTime(2, 30), "2027-11-01T02:30:00+01:00",
         "2027-11-01T02:30:00+01:00"},
        {"Europe/Berlin", "2027-10-31T02:10:00+01:00", QTime(2, 30), "2027-11-01T02:30:00+01:00",
         "2027-11-01T02:30:00+01:00"},
        {"Europe/Berlin", "2027-10-30T23:00:00+02:00", QTime(2, 30), "2027-10-31T02:30:00+02:00",
         "2027-10-31T02:30:00+02:00"},
        {"America/New_York", "2027-03-13T22:00:00-05:00", QTime(2, 30), "2027-03-14T03:00:00-04:00",
         "2027-03-14T03:00:00-04:00"},
        {"America/New_York", "2027-11-07T01:45:00-05:00", QTime(1, 30), "2027-11-08T01:30:00-05:00",
         "2027-11-08T01:30:00-05:00"},
        {"America/New_York", "2027-01-04T08:00:00-05:00", QTime(8, 0), "2027-01-04T08:00:00-05:00",
         "2027-01-05T08:00:00-05:00"},
    };
    for (const Case& c : cases) {
        const xy::test::TimeZoneScope zone(c.zone);
        // The parsed moment has a fixed offset, so it is turned into local time, which needs the
        // zone set above. The offset in the text still decides which showing of a repeated hour is
        // meant: 02:10+01:00 is the second.
        const QDateTime from = Moment(c.from).toLocalTime();
        EXPECT_EQ(Text(xy::TimeOfDayAtOrAfter(from, c.at)), c.atOrAfter) << c.zone << " " << c.from;
        EXPECT_EQ(Text(xy::TimeOfDayAfter(from, c.at)), c.after) << c.zone << " " << c.from;
    }
}

} // namespace
