// The fleet's page tells what its clients' status answers and statistics hold: an account's last
// push news on its card, masked, and the 24-hour plot from the account's own statistics database
// for a fleet started afresh.

#include "fleet_page_fixture.h"

#include "fleet/page/exp_by_hour.h"
#include "stats/stats_database.h"
#include "stats/stats_recorder.h"

#include <QDateTime>
#include <QJsonArray>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

TEST_F(FleetPageTest, TheLastNewsOfAnAccountReachesItsCardMasked) {
    Write(m_a, u"news"_s,
          "loop-stopped\n账号 a：领奖失败 http://game.example/award.php?sid=ab12&key=9f9f\n"
          "2027-01-04T15:02:11.000+08:00\n");
    QJsonObject a;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QJsonArray list =
                QJsonDocument::fromJson(Ask("GET", u"/api/accounts"_s).body).array();
            a = list.isEmpty() ? QJsonObject() : list[0].toObject();
            return a.value("last_news"_L1).isString();
        },
        10000));
    EXPECT_EQ(a.value("last_news"_L1).toString(),
              u"账号 a：领奖失败 http://game.example/award.php?***"_s);
    EXPECT_EQ(a.value("last_news_event"_L1).toString(), u"loop-stopped"_s);
    EXPECT_EQ(a.value("last_news_time"_L1).toString(), u"2027-01-04T15:02:11.000+08:00"_s);
    // An account without news says none; the page's card reads the same field.
    const QJsonArray list = QJsonDocument::fromJson(Ask("GET", u"/api/accounts"_s).body).array();
    EXPECT_TRUE(list[1].toObject().value("last_news"_L1).isNull());
    EXPECT_TRUE(Ask("GET", u"/page/cards.js"_s).body.contains("a.last_news"));
}

// A fleet started afresh on a folder whose client kept statistics plots them at once.
TEST_F(FleetPageTest, ThePlotComesFromTheAccountsOwnStatistics) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 thisHour = now / fleet::ExpByHour::kHourMs * fleet::ExpByHour::kHourMs;
    {
        stats::StatsDatabase database([](const QString&) {});
        ASSERT_EQ(database.Open(stats::StatsDatabasePath(m_a, u"a"_s)), stats::DbStatus::Ok);
        ASSERT_EQ(database.BeginSession(thisHour - 3 * fleet::ExpByHour::kHourMs),
                  stats::DbStatus::Ok);
        const auto battle = [](qint64 timeMs, qint64 gained) {
            stats::BattleRow row;
            row.timeMs = timeMs;
            row.experienceGained = gained;
            return stats::StatRow(row);
        };
        ASSERT_EQ(
            database.Write({battle(thisHour - 2 * fleet::ExpByHour::kHourMs + 60'000, 20'000),
                            battle(thisHour - 2 * fleet::ExpByHour::kHourMs + 120'000, 25'000),
                            battle(thisHour - 30 * fleet::ExpByHour::kHourMs, 99'000)},
                           now),
            stats::DbStatus::Ok);
    }
    const Answer plot = Ask("GET", u"/api/accounts/a/exp.svg"_s);
    ASSERT_EQ(plot.status, 200);
    EXPECT_EQ(plot.body.count("<rect"), fleet::ExpByHour::kHours);
    // Two battles of the same hour make one bar of 4.5万 reaching the top tick; the day-old one is
    // left out.
    const QString hour = QDateTime::fromMSecsSinceEpoch(thisHour - 2 * fleet::ExpByHour::kHourMs)
                             .toString(u"HH:mm"_s);
    EXPECT_TRUE(plot.body.contains(u"<title>%1 4.5万</title>"_s.arg(hour).toUtf8()))
        << plot.body.constData();
    EXPECT_FALSE(plot.body.contains("9.9万"));
    // An account without statistics keeps the fleet's own figure: an empty plot.
    const Answer empty = Ask("GET", u"/api/accounts/b/exp.svg"_s);
    EXPECT_EQ(empty.body.count("<rect"), fleet::ExpByHour::kHours);
    EXPECT_FALSE(empty.body.contains("万</title>"));
}

} // namespace
