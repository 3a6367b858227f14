// When the plan's tasks start and end on its day, and when the next day begins.

#include "plan/plan_schedule.h"

#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

using namespace xy::plan;
using namespace Qt::StringLiterals;

namespace {

QDateTime At(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm"_s);
}

PlanTask StartingAt(std::optional<QTime> at) {
    PlanTask task;
    task.start.at = at;
    return task;
}

TEST(PlanSchedule, TheDayBeginsAtTheFirstTasksTimeOrWhenThePlanIsStarted) {
    struct Case {
        std::optional<QTime> first;
        const char* now;
        const char* dayStart;
    };
    const Case cases[] = {
        {std::nullopt, "2027-01-03 10:17", "2027-01-03 10:17"},
        {QTime(8, 0), "2027-01-03 07:00", "2027-01-03 08:00"},
        // Started after the first task's time: the day has begun already.
        {QTime(8, 0), "2027-01-03 10:17", "2027-01-03 08:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayStart(StartingAt(c.first), At(c.now)), At(c.dayStart)) << c.now;
}

TEST(PlanSchedule, ATaskStartsAtItsTimeOfTheDayButNotBeforeTheTaskBeforeItHasEnded) {
    struct Case {
        const char* dayStart;
        std::optional<QTime> start;
        const char* ready;
        const char* expected;
    };
    const Case cases[] = {
        {"2027-01-03 08:00", std::nullopt, "2027-01-03 09:30", "2027-01-03 09:30"},
        {"2027-01-03 08:00", QTime(12, 0), "2027-01-03 09:30", "2027-01-03 12:00"},
        {"2027-01-03 08:00", QTime(12, 0), "2027-01-03 13:10", "2027-01-03 13:10"},
        // A day that runs past midnight keeps its order: 01:00 is the next morning's.
        {"2027-01-03 20:00", QTime(1, 0), "2027-01-03 23:00", "2027-01-04 01:00"},
        {"2027-01-03 08:00", QTime(8, 0), "2027-01-03 08:00", "2027-01-03 08:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskStartTime(At(c.dayStart), {c.start}, At(c.ready)), At(c.expected))
            << c.dayStart << " " << c.ready;
}

TEST(PlanSchedule, AnEndAtATimeOfDayIsTheFirstSuchTimeOfTheDay) {
    EXPECT_EQ(TaskEndTime(At("2027-01-03 20:00"), {TaskEnd::Kind::At, 0, QTime(2, 0)}),
              At("2027-01-04 02:00"));
    EXPECT_EQ(TaskEndTime(At("2027-01-03 08:00"), {TaskEnd::Kind::At, 0, QTime(23, 0)}),
              At("2027-01-03 23:00"));
    EXPECT_FALSE(TaskEndTime(At("2027-01-03 08:00"), {TaskEnd::Kind::Battles, 3, {}}).isValid());
}

TEST(PlanSchedule, TheNextDayBeginsOnTheNextDateAtTheFirstTasksTime) {
    struct Case {
        const char* dayStart;
        std::optional<QTime> first;
        const char* now;
        const char* expected;
    };
    const Case cases[] = {
        {"2027-01-03 08:00", QTime(8, 0), "2027-01-03 22:40", "2027-01-04 08:00"},
        {"2027-01-03 08:00", QTime(8, 0), "2027-01-04 07:30", "2027-01-04 08:00"},
        // Ran past the next day's time: late, but on that day.
        {"2027-01-03 08:00", QTime(8, 0), "2027-01-04 09:00", "2027-01-04 08:00"},
        // Ran for days: the day of now.
        {"2027-01-03 08:00", QTime(8, 0), "2027-01-06 09:00", "2027-01-06 08:00"},
        {"2027-01-03 10:17", std::nullopt, "2027-01-03 18:00", "2027-01-04 10:17"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextDayStart(At(c.dayStart), StartingAt(c.first), At(c.now)), At(c.expected))
            << c.now;
}

TEST(PlanSchedule, ATasksEndBecomesTheLoopsStopConditions) {
    const QDateTime day = At("2027-01-03 08:00");
    EXPECT_EQ(ConditionsFor({}, day), xy::StopConditions{});
    EXPECT_EQ(ConditionsFor({TaskEnd::Kind::Battles, 20, {}}, day).runs, 20);
    EXPECT_DOUBLE_EQ(ConditionsFor({TaskEnd::Kind::Minutes, 90, {}}, day).hours, 1.5);
    EXPECT_EQ(ConditionsFor({TaskEnd::Kind::Level, 40, {}}, day).level, 40);
    // The moment of the plan's day, however late the loop starts.
    const xy::StopConditions at = ConditionsFor({TaskEnd::Kind::At, 0, QTime(23, 0)}, day);
    EXPECT_EQ(at.until, At("2027-01-03 23:00"));
    EXPECT_FALSE(at.at.has_value());
    EXPECT_EQ(ConditionsFor({TaskEnd::Kind::At, 0, QTime(2, 0)}, day).until,
              At("2027-01-04 02:00"));
}

// A daily plan where the clock jumps: each date's start comes once, at the time the clock shows,
// or at the first moment after a time it skips.
TEST(PlanSchedule, ADailyPlanKeepsItsTimeWhereTheClockJumps) {
    struct Case {
        const char* zone;
        const char* dayStart; // ISO, with the offset
        QTime first;
        const char* now;
        const char* expected;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2027-03-27T02:30:00+01:00", QTime(2, 30), "2027-03-27T05:00:00+01:00",
         "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28T03:00:00+02:00", QTime(2, 30), "2027-03-28T05:00:00+02:00",
         "2027-03-29T02:30:00+02:00"},
        {"Europe/Berlin", "2027-10-30T02:30:00+02:00", QTime(2, 30), "2027-10-30T05:00:00+02:00",
         "2027-10-31T02:30:00+02:00"},
        // The day of the repeated hour ran past its second 02:30: the next day is tomorrow's.
        {"Europe/Berlin", "2027-10-31T02:30:00+02:00", QTime(2, 30), "2027-10-31T02:45:00+01:00",
         "2027-11-01T02:30:00+01:00"},
        {"America/New_York", "2027-03-13T02:30:00-05:00", QTime(2, 30), "2027-03-13T08:00:00-05:00",
         "2027-03-14T03:00:00-04:00"},
        {"America/New_York", "2027-11-06T01:30:00-04:00", QTime(1, 30), "2027-11-06T08:00:00-04:00",
         "2027-11-07T01:30:00-04:00"},
    };
    for (const Case& c : cases) {
        const xy::test::TimeZoneScope zone(c.zone);
        const auto local = [](const char* iso) {
            return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toLocalTime();
        };
        PlanTask first = StartingAt(c.first);
        const QDateTime next = NextDayStart(local(c.dayStart), first, local(c.now));
        ASSERT_TRUE(next.isValid()) << c.zone << " " << c.dayStart;
        EXPECT_EQ(next, local(c.expected))
            << c.zone << " " << c.dayStart << " got " << next.toString(Qt::ISODate).toStdString();
        // The day that begins there runs its first task then, not a day later.
        EXPECT_EQ(TaskStartTime(next, first.start, next), next) << c.zone << " " << c.dayStart;
    }
}

TEST(PlanSchedule, AStartOrEndInsideTheSpringGapIsTheGapsEndOfThatDay) {
    const xy::test::TimeZoneScope zone("Europe/Berlin");
    const auto local = [](const char* iso) {
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toLocalTime();
    };
    const QDateTime dayStart = local("2027-03-28T01:00:00+01:00");
    EXPECT_EQ(TaskStartTime(dayStart, {QTime(2, 30)}, dayStart),
              local("2027-03-28T03:00:00+02:00"));
    EXPECT_EQ(TaskEndTime(dayStart, {TaskEnd::Kind::At, 0, QTime(2, 30)}),
              local("2027-03-28T03:00:00+02:00"));
    EXPECT_EQ(DayStart(StartingAt(QTime(2, 30)), local("2027-03-28T01:00:00+01:00")),
              local("2027-03-28T03:00:00+02:00"));
}

TEST(PlanSchedule, AWaitIsNeverLongerThanItsLimitNorNegative) {
    const QDateTime now = At("2027-01-03 08:00");
    const qint64 hour = 3600 * 1000;
    EXPECT_EQ(WaitMs(now, At("2027-01-03 08:10"), hour), 10 * 60 * 1000);
    EXPECT_EQ(WaitMs(now, At("2027-01-04 08:00"), hour), hour);
    EXPECT_EQ(WaitMs(now, At("2027-01-03 07:00"), hour), 0);
}

} // namespace
