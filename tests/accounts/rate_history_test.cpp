// The figures behind the sums and the plot, on a clock the test gives: battles per hour over the
// last hour, experience per hour kept for six hours, and how the window writes them.

#include "accounts/account_texts.h"
#include "accounts/rate_history.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace xy::accounts;
using namespace Qt::StringLiterals;

namespace {
constexpr qint64 kMinute = 60'000;
}

// A series of counts seen at given minutes, the minute at which the rate is asked for, and the
// expected rate, or none if it can't be told.
struct RateCase {
    const char* what;
    std::vector<std::pair<qint64, qint64>> seen; // minute, battle count
    qint64 nowMinute;
    std::optional<double> perHour;
};

TEST(BattleRate, CountsTheBattlesOfTheLastHour) {
    // The rate is the battles gained divided by the time seen, at most an hour. From 5 to 15 in 30
    // minutes gives 20. At minute 90 the hour begins at minute 30, so 130 - 100 = 30; at 151 it
    // begins at 91, after the last battle. A falling count means a restart: 40 drops to 2, and
    // counting from there, 10 battles in 30 minutes give 20.
    const std::vector<RateCase> cases = {
        {"nothing seen", {}, 10, std::nullopt},
        {"seen too briefly to tell", {{0, 0}, {0, 3}}, 0, std::nullopt},
        {"ten in half an hour", {{0, 5}, {10, 9}, {30, 15}}, 30, 20.0},
        {"idle since: the rate falls", {{0, 0}, {30, 10}}, 60, 10.0},
        {"only the last hour counts", {{0, 0}, {30, 100}, {90, 130}}, 90, 30.0},
        {"an hour after the last battle none counts", {{0, 0}, {30, 100}, {90, 130}}, 151, 0.0},
        {"a restarted client starts over", {{0, 0}, {20, 40}, {30, 2}, {60, 12}}, 60, 20.0},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        BattleRate rate;
        for (const auto& [minute, battles] : c.seen)
            rate.Add(minute * kMinute, battles);
        const std::optional<double> perHour = rate.PerHour(c.nowMinute * kMinute);
        // Fatal, so that the expected value is dereferenced below only when both sides have one.
        ASSERT_EQ(perHour.has_value(), c.perHour.has_value());
        if (perHour) {
            EXPECT_NEAR(*perHour, *c.perHour, 1e-9);
        }
    }
}

TEST(ExpHistory, KeepsTheLastSixHours) {
    ExpHistory history;
    // Each point's rate equals its minute, which makes it plain which points were kept.
    for (int minute = 0; minute <= 7 * 60; ++minute)
        history.Add(minute * kMinute, minute);
    // Minutes 0 to 420 go in. Six hours before 420 is minute 60, and that edge is still kept, so
    // 361 points remain.
    ASSERT_EQ(history.Points().size(), 6u * 60 + 1);
    EXPECT_EQ(history.Points().front().atMs, 60 * kMinute);
    EXPECT_EQ(history.Points().back().perHour, 7 * 60);
}

TEST(AccountTexts, ShowTheChannelsWordsInChinese) {
    const std::vector<std::pair<QString, QString>> phases = {
        {u"signing-in"_s, u"登录中"_s},        {u"logged-in"_s, u"已登录"_s},
        {u"connection-lost"_s, u"连接断开"_s}, {u"reconnecting"_s, u"重新连接中"_s},
        {u"ending"_s, u"正在退出"_s},          {u"dreaming"_s, u"dreaming"_s}};
    for (const auto& [phase, text] : phases)
        EXPECT_EQ(PhaseText(phase), text) << phase.toStdString();
    const std::vector<std::pair<QString, QString>> loops = {{u"none"_s, u"—"_s},
                                                            {u""_s, u"—"_s},
                                                            {u"wild"_s, u"刷野"_s},
                                                            {u"credit"_s, u"刷学分"_s},
                                                            {u"temple-0"_s, u"火焰喷发-英雄神殿"_s},
                                                            {u"temple-3"_s, u"单瓦双暴-万神殿2"_s},
                                                            {u"temple-4"_s, u"temple-4"_s}};
    for (const auto& [loop, text] : loops)
        EXPECT_EQ(LoopText(loop), text) << loop.toStdString();
    EXPECT_EQ(DurationText(1840), u"0 小时 30 分"_s);
    EXPECT_EQ(DurationText(3600 * 27 + 5), u"27 小时 0 分"_s);
    EXPECT_EQ(DurationText(std::nullopt), u"—"_s);
    EXPECT_EQ(DurationText(-1), u"—"_s);
    EXPECT_EQ(RateText(5399.6), u"5400"_s);
    EXPECT_EQ(RateText(std::nullopt), u"—"_s);
}
