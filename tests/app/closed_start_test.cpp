// A client started while the game is closed, against the game simulator with the real sign-in
// helper, on the scaled clock: with reconnection on it waits as play does (waiting-for-game, the
// same growing wait and the same limit) and says so, then logs in once the game opens; with
// reconnection off it ends at once with the code for no connection.

#include "kept_sign_in_run.h"
#include "tests/support/client_config.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <chrono>
#include <optional>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

constexpr std::uint32_t kZoneLogin = 0x00030001;
constexpr double kScale = 0.02; // a minute in 1.2 s

class ClosedStart : public test::KeptSignInRun {
protected:
    void SetUp() override {
        SetTimeScale(kScale);
        ui::SetNobodyToClick(true); // as main() sets it for --unattended and --start
        KeptSignInRun::SetUp();
        simulator->SetGameClosed(true);
    }
    void TearDown() override {
        if (client)
            client->MarkEnding();
        EndClient();
        KeptSignInRun::TearDown();
        ui::SetNobodyToClick(false);
        SetTimeScale(1.0);
    }

    void StartClient(bool exitForSignIn = false) {
        KeptSignInRun::StartClient(/*unattended=*/true, exitForSignIn);
        QObject::connect(client.get(), &app::ClientApp::loggedIn, [this] { ++loggedIn; });
    }
    QString RunLog() const { return QString::fromStdString(Utf8FromGbk(client->Log().Content())); }
    std::vector<sim::WebRequest> ZoneLogins() const {
        std::vector<sim::WebRequest> found;
        for (const auto& request : simulator->WebRequests())
            if (request.path == "/fcgi-bin/login2")
                found.push_back(request);
        return found;
    }
    bool Waiting() const { return client->CurrentPhase() == app::ClientApp::Phase::WaitingForGame; }

    int loggedIn = 0;
};

TEST_F(ClosedStart, WithReconnectionOnTheStartWaitsForTheGameThenPlays) {
    WriteOptions("[reconnect]\nenabled = true\nmax_wait_minutes = 30\n");
    StartClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Waiting() || endCode.has_value(); }, 60000))
        << RunLog().toStdString();
    EXPECT_FALSE(endCode.has_value()) << RunLog().toStdString();
    EXPECT_TRUE(
        RunLog().contains(u"当前时间星野还未开启或正在维护，等待开放后继续（最多等待 30 分钟）"_s))
        << RunLog().toStdString();
    // Five minutes closed: the web login is asked again and again, nothing ends, nobody is asked.
    QTest::qWait(static_cast<int>(ScaledMs(5 * 60 * 1000)));
    EXPECT_TRUE(Waiting());
    EXPECT_FALSE(endCode.has_value());
    EXPECT_GE(ZoneLogins().size(), 5u);
    EXPECT_TRUE(simulator->FramesWithCommand(kZoneLogin).empty());
    EXPECT_EQ(loggedIn, 0);

    const auto reopened = std::chrono::steady_clock::now();
    simulator->SetGameClosed(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn == 1; }, 30000)) << RunLog().toStdString();
    const auto logins = simulator->FramesWithCommand(kZoneLogin);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_LT(logins[0].received - reopened, ScaledDuration(60 * 1000));
    // Said as a first login is, not as a reconnection: nothing was connected before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunLog().contains(u"游戏已开放"_s); }, 10000))
        << RunLog().toStdString();
    EXPECT_TRUE(RunLog().contains(u"登录成功"_s)) << RunLog().toStdString();
    EXPECT_FALSE(RunLog().contains(u"重新连接成功"_s)) << RunLog().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return client->CurrentPhase() == app::ClientApp::Phase::LoggedIn; }, 10000));
    EXPECT_NE(client->Statistics(), nullptr) << "the account is known with the first key";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
    EXPECT_FALSE(endCode.has_value());
}

// The same limit as during play: closed past max_wait_minutes, a sign-in is needed, and a client
// told to end then (--exit-when-sign-in-needed) ends with the code that says so.
TEST_F(ClosedStart, ClosedPastTheLimitNeedsASignIn) {
    WriteOptions("[reconnect]\nenabled = true\nmax_wait_minutes = 2\n");
    const auto started = std::chrono::steady_clock::now();
    StartClient(/*exitForSignIn=*/true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 60000))
        << RunLog().toStdString();
    EXPECT_EQ(endCode, ExitSignInNeeded);
    EXPECT_GE(std::chrono::steady_clock::now() - started, ScaledDuration(2 * 60 * 1000));
    EXPECT_TRUE(RunLog().contains(u"等待游戏开放已超过 2 分钟"_s)) << RunLog().toStdString();
    EXPECT_TRUE(simulator->FramesWithCommand(kZoneLogin).empty());
}

// The web login gives a key but the zone server refuses the connection (maintenance, or a wrong
// zone_port): the address that was tried is said once, then the client waits as for closed hours.
TEST_F(ClosedStart, AZoneServerThatRefusesAtTheStartIsWaitedForAndNamed) {
    simulator->SetGameClosed(false);
    const QByteArray port = QByteArray::number(test::ClosedLoopbackPort());
    ASSERT_NE(port, "0");
    QFile config(configFile);
    ASSERT_TRUE(config.open(QIODevice::ReadWrite));
    QByteArray text = config.readAll();
    text.replace(QByteArray("zone_port="), "zone_port=" + port + "\n; was=");
    config.resize(0);
    config.write(text);
    config.close();
    WriteOptions("[reconnect]\nenabled = true\n");
    StartClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Waiting() || endCode.has_value(); }, 60000))
        << RunLog().toStdString();
    QTest::qWait(static_cast<int>(ScaledMs(3 * 60 * 1000)));
    EXPECT_TRUE(Waiting());
    EXPECT_FALSE(endCode.has_value());
    const QString log = RunLog();
    EXPECT_EQ(log.count(u"与服务器连接失败 连接 127.0.0.1:"_s + QString::fromLatin1(port)), 1)
        << log.toStdString();
    EXPECT_TRUE(
        log.contains(u"当前时间星野还未开启或正在维护，等待开放后继续（最多等待 180 分钟）"_s));
    EXPECT_GE(ZoneLogins().size(), 4u) << "each attempt renews the key";
}

// Reconnection off: the start ends at once, as it always did.
TEST_F(ClosedStart, WithReconnectionOffTheStartEndsWithNoConnection) {
    StartClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 60000));
    EXPECT_EQ(endCode, ExitNoConnection);
    EXPECT_EQ(ZoneLogins().size(), 1u);
    EXPECT_TRUE(messages.isEmpty()) << "nobody to click";
    EXPECT_TRUE(RunLog().contains(u"当前时间星野还未开启或您的网络不稳定,"_s))
        << RunLog().toStdString();
}

// Without that option the client does not end: it waits for a sign-in file, as during play.
TEST_F(ClosedStart, ClosedPastTheLimitWaitsForASignInFile) {
    WriteOptions("[reconnect]\nenabled = true\nmax_wait_minutes = 2\n");
    StartClient();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return client->CurrentPhase() == app::ClientApp::Phase::SignInNeeded ||
                   endCode.has_value();
        },
        60000))
        << RunLog().toStdString();
    EXPECT_FALSE(endCode.has_value()) << RunLog().toStdString();
    QTest::qWait(static_cast<int>(ScaledMs(60 * 1000)));
    EXPECT_FALSE(endCode.has_value()) << RunLog().toStdString();
    EXPECT_EQ(client->CurrentPhase(), app::ClientApp::Phase::SignInNeeded);
}

} // namespace
