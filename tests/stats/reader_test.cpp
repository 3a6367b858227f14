// The figures summed up from a small database with known rows, and their CSV export.

#include "stats/figure_rows.h"
#include "stats/stats_reader.h"
#include "tests/stats/stats_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy::stats;
using namespace xy::stats::test;

namespace {

// Each test gets its own temporary folder with a newly written fixture database, so nothing one
// test writes there reaches another. A StatsReader made in a test body is gone before folder
// removes the files, because the fixture's members outlive the body.
class Reader : public testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(WriteFixtureDatabase(Path())); }
    QString Path() const { return folder.filePath(QStringLiteral("stats-123456.sqlite")); }

    QTemporaryDir folder;
};

// The figures follow from the fixture's rows: three battles in two hours are 1.5 an hour, and 300
// + 500 = 800 experience is 400 an hour. The battle of unknown experience still counts as a battle
// but adds only to unknownExperience. The same award comes twice, so money 100 gives 200 and
// stamina 3 gives power 6.
TEST_F(Reader, SessionAndTodayFiguresComeFromTheirOwnRows) {
    StatsReader reader(Path());
    ASSERT_TRUE(reader.IsOpen());
    const StatsSummary summary = reader.Read(FixtureRange());
    const PeriodFigures& s = summary.session;
    EXPECT_EQ(s.runTimeMs, 2 * kHourMs);
    EXPECT_EQ(s.battles, 3);
    EXPECT_DOUBLE_EQ(s.BattlesPerHour(), 1.5);
    EXPECT_EQ(s.experience, 800);
    EXPECT_EQ(s.unknownExperience, 1);
    EXPECT_DOUBLE_EQ(s.ExperiencePerHour(), 400.0);
    EXPECT_EQ(s.levelUps, 1);
    EXPECT_EQ(s.templeRuns, 1);
    EXPECT_EQ(s.creditCycles, 2);
    EXPECT_EQ(s.awards.money, 200);
    EXPECT_EQ(s.awards.credits, 4);
    EXPECT_EQ(s.awards.power, 6);
    EXPECT_EQ(s.awards.intellect, 8);
    EXPECT_EQ(s.awards.charm, 10);
    EXPECT_EQ(s.connectionLosses, 1);
    // Today holds this session only: yesterday's battle is not in it.
    EXPECT_EQ(summary.today.battles, 3);
    EXPECT_EQ(summary.today.runTimeMs, 2 * kHourMs);
    EXPECT_EQ(summary.today.experience, 800);

    EXPECT_EQ(summary.firstPetLevel, 33);
    EXPECT_EQ(summary.firstPetToGo, 5000);
    // 5000 to go at 400 an hour takes 12.5 hours. The check must stop the test, since reading an
    // empty optional is undefined.
    ASSERT_TRUE(summary.hoursToNextLevel.has_value());
    EXPECT_DOUBLE_EQ(*summary.hoursToNextLevel, 12.5);
}

TEST_F(Reader, ThePlotsHoldTheSessionsRateAndTheLastFourteenDays) {
    StatsReader reader(Path());
    const StatsSummary summary = reader.Read(FixtureRange());
    ASSERT_EQ(summary.days.size(), 14u);
    EXPECT_EQ(summary.days.back().experience, 800);
    // The days run from oldest to newest: index 13 is today, index 12 the day before with its
    // battle of 1000, and a day without rows keeps its place with 0.
    EXPECT_EQ(summary.days[12].experience, 1000);
    EXPECT_EQ(summary.days.front().experience, 0);
    EXPECT_EQ(summary.days.back().dayStartMs, FixtureRange().todayStartMs);

    ASSERT_FALSE(summary.sessionRate.empty());
    double experience = 0;
    double previousHours = 0;
    for (const RatePoint& point : summary.sessionRate) {
        EXPECT_GT(point.hours, previousHours);
        previousHours = point.hours;
        // The points share the two hours equally, so a rate times 2 / size gives the experience of
        // its interval; with 8 points each would cover a quarter of an hour.
        experience += point.experiencePerHour * 2.0 / summary.sessionRate.size();
    }
    EXPECT_NEAR(experience, 800.0, 1.0); // the intervals together give back the session's sum
    EXPECT_LT(previousHours, 2.0);
}

TEST_F(Reader, AFileThatIsNoStatisticsDatabaseGivesEmptyFigures) {
    const QString other = folder.filePath(QStringLiteral("other.sqlite"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database at all");
    // Closing writes out what QFile has buffered; SQLite would take a file still empty for a valid
    // new database.
    file.close();
    StatsReader reader(other);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Read(FixtureRange()).session.battles, 0);
}

TEST_F(Reader, TheCsvExportHoldsEveryFigureAndEveryDay) {
    StatsReader reader(Path());
    const StatsSummary summary = reader.Read(FixtureRange());
    const QString csvPath = folder.filePath(QStringLiteral("figures.csv"));
    ASSERT_TRUE(ExportFiguresCsv(summary, csvPath));
    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("项目,本次,今天"));
    EXPECT_TRUE(lines.contains(QStringLiteral("运行时间,2 小时 0 分,2 小时 0 分")));
    EXPECT_TRUE(lines.contains(QStringLiteral("战斗次数,3,3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("每小时经验,400.0,400.0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("金钱,200,200")));
    EXPECT_TRUE(lines.contains(QStringLiteral("第一只宠物等级,33,33")));
    EXPECT_TRUE(lines.contains(QStringLiteral("距下一级,12 小时 30 分,12 小时 30 分")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2026-12-10,800")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2026-12-09,1000")));
    // The sum is 35; the last entry is the empty string that split() leaves after the closing line
    // break.
    EXPECT_EQ(lines.size(), 1 + 17 + 2 + 14 + 1); // figures, blank + header, days, final newline
}

} // namespace
