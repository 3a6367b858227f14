// Reconnection after a lost connection, on the simulator's record with the scaled clock: the
// waits, the renewed web login, the login with the new key, the travel back and the wild loop's
// battles again; no reconnection when it is off or after the notices that end the program; a web
// login without a key that waits for the player's sign-in, never for a click; giving up after
// max_attempts.

#include "auto/loop_runner.h"
#include "auto/reconnector.h"
#include "auto/wild_battle.h"
#include "battle_fixture.h"
#include "sim/packets.h"
#include "sim/web_site.h"
#include "tests/support/news_recorder.h"
#include "web/cookie_store.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace xy;
using namespace xy::test;

namespace {

constexpr int kStartMap = 72;
constexpr int kOtherMap = 73;

WildChoice FireOnDragon() {
    return {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")};
}

class Reconnection : public BattleOnSimulator {
protected:
    // A tenth of the game's clock: the 5 s wait lasts half a second.
    static constexpr double kFast = 0.1;

    void SetUp() override {
        BattleOnSimulator::SetUp();
        SetTimeScale(kFast);
    }
    void TearDown() override {
        runner.reset();
        reconnector.reset();
        CookieStore::Instance().Clear();
        BattleOnSimulator::TearDown();
    }

    // Logged in, with the web session's cookie in the client's jar as the sign-in leaves it.
    void Start(ReconnectOptions reconnect, sim::SimulatorOptions options = {}) {
        StartLoggedIn(options);
        ASSERT_TRUE(CookieStore::Instance().Add(
            QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
            QUrl(simulator->WebBase())));
        reconnector = std::make_unique<Reconnector>(*client, ctx, log, shell,
                                                    simulator->WebHostPort().toStdString());
        reconnector->SetOptions(reconnect);
        reconnector->SetSignInPages(simulator->LoginPageUrl().toStdString(),
                                    {simulator->LandingPageUrl().toStdString()});
        reconnector->SetJitter([this] { return jitter; });
        QObject::connect(&client->Session(), &ZoneSession::connectionLost,
                         [this] { lost.push_back(std::chrono::steady_clock::now()); });
        QObject::connect(reconnector.get(), &Reconnector::connectionGone,
                         [this](const QString& why) {
                             gone.push_back(why);
                             runner->StopFor(LoopStopCause::Connection, why);
                         });
        runner = std::make_unique<LoopRunner>(ctx);
        runner->Start(
            {.run = [this](RunControl& run) { return RunWildBattle(run, log, FireOnDragon()); },
             .stopped = [this] { ++stopped; }});
    }

    // The second battle has begun when the server drops the connection.
    void DropDuringSecondBattle() {
        ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
        keyBefore = simulator->LastLoginKey();
        simulator->CloseZoneConnection();
    }

    std::vector<sim::WebRequest> ZoneLogins() const {
        std::vector<sim::WebRequest> logins;
        for (const auto& request : simulator->WebRequests())
            if (request.path == "/fcgi-bin/login2")
                logins.push_back(request);
        return logins;
    }
    std::vector<sim::ZoneFrame> OnConnection(int connection) const {
        std::vector<sim::ZoneFrame> frames;
        for (const auto& frame : simulator->Frames())
            if (frame.connection == connection)
                frames.push_back(frame);
        return frames;
    }
    bool Logged(const char* utf8) const {
        return log.Content().find(GbkFromQString(QString::fromUtf8(utf8))) != std::string::npos;
    }

    double jitter = 1.0;
    std::unique_ptr<Reconnector> reconnector;
    std::unique_ptr<LoopRunner> runner;
    std::vector<sim::WebRequest> Requests(const QByteArray& path) const {
        std::vector<sim::WebRequest> found;
        for (const auto& request : simulator->WebRequests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }

    std::vector<std::chrono::steady_clock::time_point> lost;
    QStringList gone;
    QByteArray keyBefore;
    int stopped = 0;
};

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

// A stop condition met during a run: that run plays to its end, then the loop stops.

} // namespace
