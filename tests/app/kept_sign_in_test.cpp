// The kept sign-in against the game simulator with the real sign-in helper: a second start logs
// in without the helper (no login page on the simulator's record) and so does a reconnection; a
// file others can read, an expired session and 记住登录 off bring the sign-in window back; 退出登录
// and --forget-sign-in delete what was kept; an unattended client that needs a sign-in ends with
// its exit code. No cookie the simulator set reaches a log or the packet log.

#include "tests/app/kept_sign_in_run.h"

#include "play/control_bridge.h"
#include "ui/main_window.h"
#include "util/exit_codes.h"

#include "tests/support/file_mode.h"

#include <QAction>
#include <QMenu>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace xy::test {
namespace {

TEST_F(KeptSignInRun, TheNextStartAndAReconnectionLogInWithoutTheHelper) {
    WriteOptions("[reconnect]\nenabled = true\n");
    SignInOnce();
    EXPECT_EQ(ModeOf(KeptFile()), 0600u);
    EXPECT_EQ(ModeOf(BrowserFolder()), 0700u);
    const QList<QByteArray> cookiesSet = simulator->CookieValuesSet();
    ASSERT_FALSE(cookiesSet.isEmpty());
    // The lasting session cookie is what the file keeps.
    EXPECT_TRUE(Read(KeptFile()).contains(simulator->SessionCookieValue()));

    simulator->ClearRecord();
    packetLogFile = dir.filePath(QStringLiteral("packets.txt"));
    StartClient();
    ASSERT_TRUE(WaitLoggedIn(10000));
    EXPECT_EQ(client->Browser(), nullptr); // no helper was started
    EXPECT_TRUE(client->SignedInWithKeptSignIn());
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0);
    EXPECT_EQ(simulator->WebCallCount("/fcgi-bin/login2"), 1);
    EXPECT_EQ(simulator->FramesWithCommand(0x00030001).size(), 1u);
    EXPECT_TRUE(LogText().contains(QStringLiteral("已使用保存的登录")));

    // A reconnection renews the login key with the kept cookies, without a sign-in.
    simulator->CloseZoneConnection();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LogText().contains(QStringLiteral("重新连接成功")); }, 30000));
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0);
    EXPECT_EQ(simulator->FramesWithCommand(0x00030001).size(), 2u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
    EXPECT_FALSE(endCode.has_value());

    // No cookie the simulator set reaches the status log or the packet log.
    const QString logText = LogText();
    EndClient();
    const QByteArray packets = Read(packetLogFile);
    ASSERT_FALSE(packets.isEmpty());
    for (const QByteArray& value : cookiesSet) {
        EXPECT_FALSE(logText.contains(QString::fromUtf8(value)));
        EXPECT_FALSE(packets.contains(value));
        EXPECT_FALSE(packets.contains(value.toHex().toUpper()));
    }
}

// A file others may read is not used (the log says why, as ssh does); the sign-in window opens,
// and its browser's kept profile lets the session through; the file is then written user-only.
TEST_F(KeptSignInRun, AFileOthersCanReadIsNotUsed) {
    SignInOnce();
    ASSERT_EQ(::chmod(QFile::encodeName(KeptFile()).constData(), 0644), 0);
    simulator->ClearRecord();
    StartClient();
    ASSERT_TRUE(WaitLoggedIn()) << simulator->EventLog().join(u'\n').toStdString() << "\n"
                                << LogText().toStdString() << messages.join(u' ').toStdString();
    EXPECT_NE(client->Browser(), nullptr);
    EXPECT_FALSE(client->SignedInWithKeptSignIn());
    EXPECT_TRUE(LogText().contains(QStringLiteral("0644"))) << LogText().toStdString();
    EXPECT_EQ(simulator->WebCallCount("/fcgi-bin/login2"), 1); // not with the refused file
    EXPECT_EQ(ModeOf(KeptFile()), 0600u);
}

TEST_F(KeptSignInRun, AnExpiredSessionOpensTheSignInWindow) {
    SignInOnce();
    simulator->ExpireWebSession();
    simulator->ClearRecord();
    StartClient();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_NE(client->Browser(), nullptr);
    EXPECT_GE(simulator->WebCallCount("/cgi-bin/login"), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("保存的登录已失效，请在登录窗口重新登录")));
    EXPECT_TRUE(messages.isEmpty());
}

// 退出登录 in the tools menu (the notification icon's menu too): both go, and the run goes on.
TEST_F(KeptSignInRun, SigningOutInTheToolsMenuDeletesWhatWasKept) {
    StartClient();
    ASSERT_TRUE(WaitLoggedIn());
    ASSERT_TRUE(QFileInfo::exists(KeptFile()));
    ASSERT_TRUE(QFileInfo::exists(BrowserFolder()));
    QAction* signOut = nullptr;
    for (QAction* action : client->Windows().Main()->ToolsMenu()->actions())
        if (action->text() == QStringLiteral("退出登录"))
            signOut = action;
    ASSERT_NE(signOut, nullptr);
    signOut->trigger();
    EXPECT_FALSE(QFileInfo::exists(KeptFile()));
    // Also once the helper, which may still be ending, has written its last.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !QFileInfo::exists(BrowserFolder()) &&
                   (client->Browser() == nullptr || !client->Browser()->IsRunning());
        },
        10000));
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(BrowserFolder()));
    EXPECT_TRUE(LogText().contains(QStringLiteral("已退出登录")));
    EndClient(); // nothing is kept again at the end
    EXPECT_FALSE(QFileInfo::exists(KeptFile()));

    simulator->ClearRecord();
    StartClient();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_NE(client->Browser(), nullptr);
    EXPECT_GE(simulator->WebCallCount("/cgi-bin/login"), 1);
}

TEST_F(KeptSignInRun, WithRememberOffNothingIsKept) {
    SignInOnce();
    WriteOptions("[sign_in]\nremember = false\n");
    StartClient();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_NE(client->Browser(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(KeptFile()));
    EXPECT_FALSE(QFileInfo::exists(BrowserFolder()));
    EndClient();
    EXPECT_FALSE(QFileInfo::exists(KeptFile()));
}

// Nobody there to sign in, and told to end then: an unattended client ends with its own exit
// code and tells the player's news, instead of opening a window nobody sees.
TEST_F(KeptSignInRun, AnUnattendedClientThatNeedsASignInEndsWithItsExitCode) {
    WriteOptions("[reconnect]\nenabled = true\n");
    StartClient(true, true);
    ASSERT_TRUE(WaitLoggedIn());
    simulator->ExpireWebSession();
    simulator->CloseZoneConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 30000));
    EXPECT_EQ(endCode, ExitSignInNeeded);
    EXPECT_EQ(client->Windows().SignIn(), nullptr);
    EXPECT_TRUE(news.Events().contains(QStringLiteral("sign-in-needed")));
    EXPECT_TRUE(messages.isEmpty());
}

// The game closes during unattended play: the channel's phase says waiting-for-game, no sign-in
// window and no message come, and the client plays again once the game opens.
TEST_F(KeptSignInRun, TheChannelSaysWaitingForGameWhileTheGameIsClosed) {
    WriteOptions("[reconnect]\nenabled = true\n");
    StartClient(true);
    play::ControlBridge channel(*client, work);
    channel.Listen();
    ASSERT_TRUE(WaitLoggedIn());
    simulator->SetGameClosed(true);
    simulator->CloseZoneConnection();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return client->CurrentPhase() == app::ClientApp::Phase::WaitingForGame; }, 30000));
    QProcess ctl;
    ctl.start(QStringLiteral(XY_CTL_PROGRAM),
              {QStringLiteral("status"), QStringLiteral("--json"), work});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 20000));
    const QByteArray answer = ctl.readAllStandardOutput();
    EXPECT_TRUE(answer.contains("\"phase\": \"waiting-for-game\"")) << answer.toStdString();
    for (const QByteArray& value : simulator->CookieValuesSet())
        EXPECT_FALSE(answer.contains(value));

    simulator->SetGameClosed(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LogText().contains(QStringLiteral("重新连接成功")); }, 60000));
    EXPECT_EQ(client->CurrentPhase(), app::ClientApp::Phase::LoggedIn);
    EXPECT_EQ(client->Windows().SignIn(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(endCode.has_value());
    client->MarkEnding();
}

// xingye --forget-sign-in needs no display and ends with 0, and takes what a cut write left too.
TEST_F(KeptSignInRun, ForgetSignInOnTheCommandLine) {
    SignInOnce();
    const QString leftover = KeptFile() + QStringLiteral(".new-k1LLed");
    ASSERT_TRUE(QFile::copy(KeptFile(), leftover));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(XY_CLIENT_PROGRAM),
                  {QStringLiteral("--forget-sign-in"), QStringLiteral("--workdir"), work});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
    EXPECT_FALSE(QFileInfo::exists(KeptFile()));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(BrowserFolder()));
    for (const QByteArray& value : simulator->CookieValuesSet())
        EXPECT_FALSE(output.contains(value));
}

} // namespace
} // namespace xy::test
