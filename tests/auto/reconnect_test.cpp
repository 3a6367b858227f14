// Reconnection after a lost connection, on the simulator's record with the scaled clock: the
// waits, the renewed web login, the login with the new key, the travel back and the wild loop's
// battles again; no reconnection when it is off or after the notices that end the program; a web
// login without a key that waits for the player's sign-in, never for a click; giving up after
// max_attempts.

#include "reconnect_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace xy;
using namespace xy::test;

namespace {

TEST_F(Reconnection, WaitsRenewsTheLoginTravelsBackAndFightsAgain) {
    Start({.enabled = true, .maxAttempts = 3});
    // The login after the loss puts the player on another map.
    sim::World world = simulator->WorldState();
    world.map = kOtherMap;
    DropDuringSecondBattle();
    simulator->SetWorld(world);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 3, 30000));
    // The fresh battle's four opening messages.
    ASSERT_TRUE(WaitFor([&] { return BattleFrames().back().command == kBattleAction; }, 10000));

    // The first wait, then the web login with the client's cookies.
    ASSERT_EQ(lost.size(), 1u);
    const auto logins = ZoneLogins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].status, 200);
    EXPECT_PAUSE(logins[0].received - lost[0], 5000);

    // A new connection logs in with the new key.
    const auto connections = simulator->Connections();
    ASSERT_EQ(connections.size(), 2u);
    const int second = connections.back().id;
    const auto frames = OnConnection(second);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].command, sim::kZoneLogin);
    EXPECT_EQ(frames[0].payload.mid(2), simulator->LastLoginKey());
    EXPECT_NE(simulator->LastLoginKey(), keyBefore);

    // Back to the map it was on, then a fresh battle, message for message as the first one.
    std::size_t travel = 0;
    while (travel < frames.size() && frames[travel].command != sim::kChangeScene)
        ++travel;
    ASSERT_LT(travel, frames.size());
    const QByteArray destination = QByteArray::number(kStartMap, 16).rightJustified(4, '0');
    EXPECT_TRUE(frames[travel].bytes.toHex().endsWith(destination + "000000000001"));
    std::vector<sim::ZoneFrame> first;
    std::vector<sim::ZoneFrame> again;
    for (const auto& frame : simulator->Frames()) {
        if (!IsBattleMessage(frame.command))
            continue;
        (frame.connection == second ? again : first).push_back(frame);
    }
    ASSERT_GE(again.size(), 4u);
    EXPECT_GT(again[0].received, frames[travel].received);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again[i].command, first[i].command) << i;
        EXPECT_EQ(Body(again[i]), Body(first[i])) << i;
    }
    // The cut battle sent nothing after the loss; the loop never stopped.
    for (const auto& frame : first)
        EXPECT_LT(frame.received, lost[0]);
    EXPECT_TRUE(runner->Running());
    EXPECT_EQ(stopped, 0);
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_TRUE(Logged("5.0 秒后重新连接"));
    EXPECT_TRUE(Logged("正在重新连接（第 1 次）"));
    EXPECT_TRUE(Logged("重新连接成功"));
}

TEST_F(Reconnection, RefusedLoginsDoubleTheWaitThenItGivesUp) {
    jitter = 1.2;
    Start({.enabled = true, .maxAttempts = 3});
    simulator->RefuseNextZoneLogins(10);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return !gone.isEmpty(); }, 30000));
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 10000));

    // 5 s, 10 s, 20 s, each 20 % longer, from each loss to the next web login.
    const auto logins = ZoneLogins();
    ASSERT_EQ(logins.size(), 3u);
    ASSERT_EQ(lost.size(), 4u);
    const int waits[] = {6000, 12000, 24000};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_PAUSE(logins[i].received - lost[i], waits[i]);
    EXPECT_EQ(runner->LastStopCause(), LoopStopCause::Connection);
    EXPECT_EQ(gone.front(), QStringLiteral("重新连接 3 次均失败，不再重新连接"));
    EXPECT_TRUE(Logged("重新连接 3 次均失败，不再重新连接"));
    Pump(ScaledMs(40000));
    EXPECT_EQ(ZoneLogins().size(), 3u);
    EXPECT_TRUE(shell.calls.empty() || shell.calls.back() != "end 0");
}

struct NoReconnectionCase {
    const char* name;
    bool enabled;
    std::function<void(sim::Simulator&)> arrange;
    std::size_t webLogins;               // after the loss
    std::vector<std::string> shellCalls; // after the first login
};

class NoReconnection : public Reconnection,
                       public testing::WithParamInterface<NoReconnectionCase> {};

TEST_P(NoReconnection, TheLoopStopsAndNothingMoreIsTried) {
    const NoReconnectionCase& c = GetParam();
    Start({.enabled = c.enabled, .maxAttempts = 5});
    shell.calls.clear();
    c.arrange(*simulator);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 20000));
    Pump(ScaledMs(30000));
    EXPECT_EQ(ZoneLogins().size(), c.webLogins);
    EXPECT_EQ(shell.calls, c.shellCalls);
    EXPECT_EQ(gone.size(), 1);
    EXPECT_EQ(runner->LastStopCause(), LoopStopCause::Connection);
    EXPECT_FALSE(reconnector->Reconnecting());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoReconnection,
    testing::Values(NoReconnectionCase{"Disabled", false, [](sim::Simulator&) {}, 0, {}},
                    NoReconnectionCase{"ServerMissing",
                                       true,
                                       [](sim::Simulator& s) {
                                           s.SetLoginNotice(sim::LoginNotice::ServerMissing);
                                       },
                                       1,
                                       {"hide", "message 操作失败(服务器出错) | 信息：", "end 4"}}),
    [](const testing::TestParamInfo<NoReconnectionCase>& info) { return info.param.name; });

TEST_F(Reconnection, AnExpiredWebSessionWaitsForTheSignInNotForAClickThenLogsInAgain) {
    Start({.enabled = true, .maxAttempts = 5});
    int signInsNeeded = 0;
    int reconnected = 0;
    QObject::connect(reconnector.get(), &Reconnector::signInNeeded, [&] { ++signInsNeeded; });
    QObject::connect(reconnector.get(), &Reconnector::reconnected, [&] { ++reconnected; });
    shell.calls.clear();
    simulator->ExpireWebSession();
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 20000));

    const QString line = QStringLiteral("网页登录已失效，请在登录窗口重新登录");
    EXPECT_TRUE(shell.calls.empty()); // no message box, and the program goes on
    EXPECT_EQ(signInsNeeded, 1);
    EXPECT_EQ(gone, QStringList{line});
    EXPECT_TRUE(Logged("网页登录已失效，请在登录窗口重新登录"));
    EXPECT_EQ(runner->LastStopCause(), LoopStopCause::Connection);
    // Nothing more is tried until the player has signed in.
    Pump(ScaledMs(30000));
    EXPECT_EQ(ZoneLogins().size(), 1u);

    // The sign-in window's browser leaves a fresh session's cookie in the client's jar.
    sim::test::SignIn(*simulator);
    ASSERT_TRUE(CookieStore::Instance().Add(
        QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
        QUrl(simulator->WebBase())));
    reconnector->SignedIn();
    ASSERT_TRUE(WaitFor([&] { return reconnected == 1; }, 30000));
    ASSERT_EQ(ZoneLogins().size(), 2u);
    EXPECT_EQ(ZoneLogins().back().status, 200);
    EXPECT_NE(simulator->LastLoginKey(), keyBefore);
    EXPECT_EQ(simulator->Connections().size(), 2u);
    EXPECT_TRUE(Logged("重新连接成功"));
    for (const std::string& call : shell.calls) // the title of the new login, nothing modal
        EXPECT_TRUE(call.rfind("message", 0) != 0 && call.rfind("end", 0) != 0) << call;
}

// The login notice "too frequent" during a reconnection ends nothing: the next login waits ten
// minutes, then the client logs in and plays on.
TEST_F(Reconnection, TooFrequentWaitsTenMinutesBeforeTheNextLogin) {
    SetTimeScale(0.01); // ten minutes in 6 s
    Start({.enabled = true, .maxAttempts = 3});
    shell.calls.clear();
    simulator->SetLoginNotice(sim::LoginNotice::TooFrequent);
    DropDuringSecondBattle();
    ASSERT_TRUE(WaitFor([&] { return Logged("登录次数太过频繁，稍后再登录"); }, 30000));
    simulator->SetLoginNotice(sim::LoginNotice::None);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 3, 60000));

    const auto logins = ZoneLogins();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_GE(logins[1].received - logins[0].received, ScaledDuration(10 * 60 * 1000));
    EXPECT_PAUSE(logins[1].received - logins[0].received, 10 * 60 * 1000);
    for (const std::string& call : shell.calls)
        EXPECT_TRUE(call.rfind("message", 0) != 0 && call.rfind("end", 0) != 0) << call;
    EXPECT_TRUE(Logged("重新连接成功"));
    EXPECT_TRUE(gone.isEmpty());
}

TEST(ReconnectWaits, DoubleFromFiveSecondsUpToFiveMinutes) {
    const int expected[] = {5000, 10000, 20000, 40000, 80000, 160000, 300000, 300000};
    for (int failures = 0; failures < 8; ++failures)
        EXPECT_EQ(Reconnector::BaseWaitMs(failures), expected[failures]) << failures;
    EXPECT_EQ(Reconnector::BaseWaitMs(1000), 300000);
}

TEST(ReconnectWaits, ForAClosedGameDoubleFromTenSecondsUpTo45Seconds) {
    const int expected[] = {5000, 10000, 20000, 40000, 45000, 45000, 45000};
    for (int closed = 0; closed < 7; ++closed)
        EXPECT_EQ(Reconnector::ClosedWaitMs(closed), expected[closed]) << closed;
    EXPECT_EQ(Reconnector::ClosedWaitMs(1000), 45000);
}

} // namespace
