// The client from its first window to the logged-in main window, against the game simulator:
// the web sign-in in the sign-in helper's browser, the web zone login with the browser's cookies
// and the zone connection, and the sign-in window that goes or comes back.

#include "sign_in_fixture.h"

#include "app/sign_in_browser.h"
#include "demo/process_usage.h"
#include "util/exit_codes.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace xy;
using xy::test::SignInTest;

namespace {

TEST_F(SignInTest, SelfSignInReachesTheLoggedInMainWindow) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    options.nickname = QStringLiteral("小明");
    options.titleNumber = 7;
    options.startMap = 72;
    StartAgainst(options);
    // The helper with its browser processes, while the login page shows.
    QList<qint64> helperProcesses;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (client->Browser() && client->Browser()->IsRunning())
                helperProcesses = app::ProcessTree(client->Browser()->ProcessId());
            return helperProcesses.size() > 1;
        },
        30000));

    const QString expected =
        QStringLiteral("星野王国挂机助手： 小明[123456]  7  竞技场大厅 （72）");
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainTitle() == expected; }, 60000))
        << MainTitle().toStdString();
    EXPECT_TRUE(LogText().contains(QStringLiteral("登录成功")));
    // The main window's timer 刷新时间 now asks for the online time every 30 seconds.
    QTimer* refresh = client->Windows().Main()->RefreshTimer();
    EXPECT_EQ(refresh->objectName(), QStringLiteral("刷新时间"));
    EXPECT_TRUE(refresh->isActive());
    EXPECT_EQ(refresh->interval(), 30000);
    EXPECT_FALSE(endCode.has_value());
    EXPECT_TRUE(messages.isEmpty());

    // The sign-in window is gone, the browser's session cookie carried the web zone login, and
    // the zone saw the login and exactly one request for the player details.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client->Windows().SignIn() == nullptr; }, 5000));
    // No process of the client but this one remains: the helper and its browser are gone.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return app::UsageOf(helperProcesses).processes == 0 &&
                   app::ProcessTree(getpid()) == QList<qint64>{getpid()};
        },
        10000))
        << app::UsageOf(app::ProcessTree(getpid()) + helperProcesses).processes;
    EXPECT_EQ(simulator->WebCallCount("/fcgi-bin/login2"), 1);
    EXPECT_TRUE(simulator->WaitForFrameCount(0x00030015, 1, 5000));
    QTest::qWait(200);
    EXPECT_EQ(simulator->FramesWithCommand(0x00030015).size(), 1u);
    EXPECT_EQ(client->Context().selectedSlot.load(), 1);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("work/ckwz"))).exists());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("work/cktp"))).exists());
}

// --packet-log: the session's packets from the login on, closed at the end, without the key; the
// login line reads as the simulator's own log writes it.
TEST_F(SignInTest, ThePacketLogFileHoldsTheSessionWithoutItsSecrets) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    packetLogFile = dir.filePath(QStringLiteral("packets.txt"));
    StartAgainst(options);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LogText().contains(QStringLiteral("登录成功")); }, 60000));
    ASSERT_TRUE(simulator->WaitForFrameCount(0x00030015, 1, 5000));
    const QByteArray key = simulator->LastLoginKey();
    ASSERT_FALSE(key.isEmpty());
    client.reset(); // the program ends: the file is complete and closed

    QFile file(packetLogFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_TRUE(log.endsWith('\n'));
    EXPECT_FALSE(log.contains(key.toHex().toUpper()));
    EXPECT_FALSE(log.contains(key));
    EXPECT_TRUE(log.contains(" S->C 00030001 ZoneLogin"));
    EXPECT_TRUE(log.contains(" C->S 00030015 PlayerDetails"));
    auto loginLine = [](const QByteArray& text) {
        for (const QByteArray& line : text.split('\n'))
            if (line.contains(" C->S 00030001 ZoneLogin"))
                return line.mid(12); // without the time of day
        return QByteArray();
    };
    const QByteArray clientLine = loginLine(log);
    EXPECT_TRUE(clientLine.contains(QByteArray(128, '*')));

    const QString simLog = dir.filePath(QStringLiteral("sim.txt"));
    ASSERT_TRUE(simulator->WriteHexLog(simLog));
    QFile simFile(simLog);
    ASSERT_TRUE(simFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(loginLine(simFile.readAll()), clientLine);
}

TEST_F(SignInTest, AZoneLoginWithoutTheBrowserSessionEndsTheProgram) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    StartAgainst(options);
    // The browser signs in, but its cookies never reach the client's cookie jar.
    ASSERT_NE(client->Browser(), nullptr);
    QObject::disconnect(client->Browser(), &app::SignInBrowser::cookieReceived, client.get(),
                        nullptr);

    ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 60000));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("当前时间星野还未开启或您的网络不稳定,"));
    EXPECT_EQ(messages[0].title, QStringLiteral("信息："));
    EXPECT_TRUE(simulator->FramesWithCommand(0x00030001).empty());
}

// During unattended play a lost web session opens the sign-in window again instead of a message
// box that would wait for a click; signing in there logs the client in again.
TEST_F(SignInTest, AWebSessionLostDuringReconnectionOpensTheSignInWindowAgain) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("work"))));
    QFile options(dir.filePath(QStringLiteral("work/options.ini")));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[reconnect]\nenabled = true\n");
    options.close();
    sim::SimulatorOptions simulatorOptions;
    simulatorOptions.autoSignIn = true;
    simulatorOptions.autoSignInDelayMs = 200;
    StartAgainst(simulatorOptions);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->SignInDone(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->Windows().SignIn() == nullptr; }, 10000));
    const auto logins = [&] { return simulator->FramesWithCommand(0x00030001).size(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logins() == 1; }, 30000));

    simulator->ExpireWebSession();
    simulator->CloseZoneConnection();
    // The renewal finds no session: the sign-in window comes back, and its page signs in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->Windows().SignIn() != nullptr; }, 30000));
    EXPECT_TRUE(LogText().contains(QStringLiteral("网页登录已失效，请在登录窗口重新登录")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logins() == 2; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client->Windows().SignIn() == nullptr; }, 10000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return LogText().contains(QStringLiteral("重新连接成功")); }, 10000));
    EXPECT_EQ(simulator->WebCallCount("/fcgi-bin/login2"), 3);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(endCode.has_value());
    EXPECT_NE(client->Windows().Main(), nullptr);
}

// A sign-in window that goes before sign-in ends the program, as closing it always did: the
// player closes it (the helper ends normally), the helper crashes, or it cannot be started.
TEST_F(SignInTest, ASignInHelperGoneBeforeSignInEndsTheProgram) {
    struct Case {
        const char* name;
        QString helper;
        int signal; // sent to the real helper once it runs; 0 for none
    };
    const Case cases[] = {
        {"ends at once", QStringLiteral("/bin/true"), 0},
        {"crashes", QStringLiteral(XY_SIGNIN_HELPER), SIGKILL},
        {"missing", dir.filePath(QStringLiteral("no-such-helper")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endCode.reset();
        StartAgainst(sim::SimulatorOptions{}, c.helper);
        ASSERT_NE(client->Browser(), nullptr);
        if (c.signal != 0) {
            // Once its browser has asked for the login page.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return simulator->WebCallCount("/cgi-bin/login") > 0; }, 30000));
            ::kill(static_cast<pid_t>(client->Browser()->ProcessId()), c.signal);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 10000));
        EXPECT_EQ(endCode, 0);
        EXPECT_EQ(client->Windows().SignIn(), nullptr);
        EXPECT_EQ(client->Windows().Main(), nullptr);
        EXPECT_TRUE(messages.isEmpty());
        client.reset();
        simulator.reset();
    }
}

} // namespace
