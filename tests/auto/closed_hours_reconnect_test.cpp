// Reconnection while the game is closed, on the simulator's record with the scaled clock: the
// growing wait and its longest, the play that goes on within a minute of the reopening, the
// sign-in asked for only when the longest wait runs out, and the news of the closing and the
// reopening.

#include "reconnect_fixture.h"

#include "tests/support/news_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace xy;
using namespace xy::test;

namespace {

// The game closes during play: the zone login answers without a key while the login page still
// lets the session through. The wait grows as after a loss, one web login each, the loop is not
// stopped and no sign-in is asked for; once the game opens the battles go on.
TEST_F(Reconnection, ClosedHoursAreWaitedOutWithTheGrowingWaitThenTheLoopGoesOn) {
    // Fewer failures than waits: the game's closing is not counted as one.
    Start({.enabled = true, .maxAttempts = 2, .maxWaitMinutes = 180});
    int signInsNeeded = 0;
    QObject::connect(reconnector.get(), &Reconnector::signInNeeded, [&] { ++signInsNeeded; });
    simulator->SetGameClosed(true);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return ZoneLogins().size() == 4; }, 30000));
    EXPECT_TRUE(reconnector->WaitingForGame());
    EXPECT_TRUE(Logged("当前时间星野还未开启或正在维护，等待开放后继续（最多等待 180 分钟）"));
    simulator->SetGameClosed(false);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 3, 60000));

    // 5 s after the loss, then 10, 20 and 40 s from each closed answer to the next login, and
    // never more than 45 s; the login page asked once a closed answer, and no zone connection
    // while closed.
    const auto logins = ZoneLogins();
    ASSERT_EQ(logins.size(), 5u);
    EXPECT_PAUSE(logins[0].received - lost[0], 5000);
    const int waits[] = {10000, 20000, 40000, 45000};
    for (std::size_t i = 0; i + 1 < logins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_PAUSE(logins[i + 1].received - logins[i].received, waits[i]);
    }
    const auto pages = Requests("/cgi-bin/login");
    ASSERT_EQ(pages.size(), 4u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].status, 302);
        EXPECT_GT(pages[i].received, logins[i].received);
        EXPECT_LT(pages[i].received, logins[i + 1].received);
    }
    EXPECT_EQ(simulator->Connections().size(), 2u);
    EXPECT_TRUE(Logged("游戏已开放"));
    EXPECT_TRUE(Logged("重新连接成功"));
    EXPECT_FALSE(reconnector->Reconnecting());
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_EQ(signInsNeeded, 0);
    EXPECT_EQ(stopped, 0);
    EXPECT_TRUE(shell.calls.empty() || shell.calls.back().rfind("end", 0) != 0);
}

// Closed for eleven minutes while the web session holds: the client looks again at most every
// minute, each wait drawn at random (a fleet of clients does not come back at one instant), and
// plays again within a minute of the reopening.
TEST_F(Reconnection, AfterTheReopeningPlayGoesOnWithinAMinute) {
    SetTimeScale(0.02); // eleven minutes in 13 s
    Start({.enabled = true, .maxAttempts = 2, .maxWaitMinutes = 180});
    reconnector->SetJitter({}); // the real spread
    simulator->SetGameClosed(true);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return !ZoneLogins().empty(); }, 30000));
    Pump(ScaledMs(11 * 60 * 1000));
    const auto reopened = std::chrono::steady_clock::now();
    simulator->SetGameClosed(false);
    ASSERT_TRUE(WaitFor([&] { return simulator->Connections().size() == 2; }, 30000));
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 3, 60000));

    const auto connections = simulator->Connections();
    EXPECT_LT(connections[1].accepted - reopened, ScaledDuration(60 * 1000));
    const auto logins = ZoneLogins();
    ASSERT_GE(logins.size(), 12u);
    std::vector<std::chrono::steady_clock::duration> capped;
    for (std::size_t i = 0; i + 1 < logins.size(); ++i) {
        SCOPED_TRACE(i);
        const auto gap = logins[i + 1].received - logins[i].received;
        EXPECT_LT(gap, ScaledDuration(60 * 1000) + kPauseLateMargin);
        if (i >= 4 && logins[i + 1].received < reopened)
            capped.push_back(gap);
    }
    ASSERT_GE(capped.size(), 6u);
    for (const auto gap : capped) {
        EXPECT_GE(gap, ScaledDuration(36 * 1000) - kPauseEarlyMargin);
        EXPECT_LT(gap, ScaledDuration(54 * 1000) + kPauseLateMargin);
    }
    const auto [shortest, longest] = std::minmax_element(capped.begin(), capped.end());
    EXPECT_GT(*longest - *shortest, ScaledDuration(3000)) << "the waits are spread";
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_EQ(stopped, 0);
}

// A longest wait of more minutes than an int holds in milliseconds (35,791) is waited, not taken
// for one that ran out at the first closed answer.
TEST_F(Reconnection, ALongestWaitOfMonthsIsNotCutShortAtTheFirstClosedAnswer) {
    Start({.enabled = true, .maxAttempts = 2, .maxWaitMinutes = 40000});
    int signInsNeeded = 0;
    QObject::connect(reconnector.get(), &Reconnector::signInNeeded, [&] { ++signInsNeeded; });
    simulator->SetGameClosed(true);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return ZoneLogins().size() == 3; }, 30000));
    EXPECT_TRUE(reconnector->WaitingForGame());
    EXPECT_TRUE(Logged("当前时间星野还未开启或正在维护，等待开放后继续（最多等待 40000 分钟）"));
    EXPECT_EQ(signInsNeeded, 0);
    EXPECT_TRUE(gone.isEmpty());
}

// Closed for longer than max_wait_minutes: the player hears of it once after ten minutes, and
// only when the time has run out is a sign-in asked for.
TEST_F(Reconnection, WhenTheLongestWaitRunsOutASignInIsNeeded) {
    SetTimeScale(0.002); // 12 minutes in 1.4 s
    NewsRecorder news;
    ctx.news.store(&news);
    Start({.enabled = true, .maxAttempts = 2, .maxWaitMinutes = 12});
    std::vector<std::chrono::steady_clock::time_point> asked;
    QObject::connect(reconnector.get(), &Reconnector::signInNeeded,
                     [&] { asked.push_back(std::chrono::steady_clock::now()); });
    simulator->SetGameClosed(true);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return !asked.empty(); }, 30000));
    ctx.news.store(nullptr);

    const auto logins = ZoneLogins();
    ASSERT_FALSE(logins.empty());
    // From the first closed answer to the sign-in: at least the 12 minutes.
    EXPECT_GE(asked[0] - logins[0].received, ScaledDuration(12 * 60 * 1000));
    const QString why = QStringLiteral("等待游戏开放已超过 12 分钟，请在登录窗口重新登录");
    EXPECT_EQ(gone, QStringList{why});
    EXPECT_EQ(runner->LastStopCause(), LoopStopCause::Connection);
    const auto told = news.Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].event, QStringLiteral("waiting-for-game"));
    Pump(ScaledMs(10 * 60 * 1000));
    EXPECT_EQ(ZoneLogins().size(), logins.size()); // nothing more until the player signs in
}

// A long closing and the reopening are two pieces of news, told apart by their reason, so that
// the reopening is not folded into the closing and leaves at once.
TEST_F(Reconnection, TheClosingAndTheReopeningAreToldWithReasonsOfTheirOwn) {
    SetTimeScale(0.002); // 12 minutes in 1.4 s
    NewsRecorder news;
    ctx.news.store(&news);
    Start({.enabled = true, .maxAttempts = 2, .maxWaitMinutes = 180});
    simulator->SetGameClosed(true);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return !news.Told().empty(); }, 30000));
    simulator->SetGameClosed(false);
    ASSERT_TRUE(WaitFor([&] { return news.Told().size() == 2; }, 30000));
    ctx.news.store(nullptr);
    const auto told = news.Told();
    EXPECT_EQ(told[0].event, QStringLiteral("waiting-for-game"));
    EXPECT_EQ(told[0].reason, QStringLiteral("closed"));
    EXPECT_EQ(told[1].event, QStringLiteral("waiting-for-game"));
    EXPECT_EQ(told[1].reason, QStringLiteral("reopened"));
    EXPECT_EQ(told[1].text, QStringLiteral("游戏已重新开放，继续挂机"));
}

} // namespace
