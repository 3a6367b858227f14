// The kept sign-in at a start that cannot use it: an unattended client ends at once, a closed
// game is not taken for an expired sign-in, a sign-in without 记住我 or with a folder in the
// file's place is said, and what a cut write left goes; --forget-sign-in of a folder that does
// not exist says so.

#include "tests/app/kept_sign_in_run.h"

#include "util/exit_codes.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace xy::test {
namespace {

// A kept sign-in that the server no longer knows, or a kept file that cannot be used, found at
// an unattended start told to end then (--exit-when-sign-in-needed): the push message and exit 6
// at once, never a sign-in window that waits.
TEST_F(KeptSignInRun, AnUnattendedStartThatNeedsASignInEndsAtOnceWithItsExitCode) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases{
        {"expired", [&] { simulator->ExpireWebSession(); }},
        {"a folder in the file's place",
         [&] {
             ASSERT_TRUE(QFile::remove(KeptFile()));
             ASSERT_TRUE(QDir().mkdir(KeptFile()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(KeptFile()).removeRecursively();
        SignInOnce();
        c.spoil();
        endCode.reset();
        news.Clear();
        StartClient(true, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 30000));
        EXPECT_EQ(endCode, ExitSignInNeeded);
        EXPECT_EQ(client->Browser(), nullptr); // no sign-in helper was started
        EXPECT_TRUE(news.Events().contains(QStringLiteral("sign-in-needed")));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
        EndClient();
    }
}

// The game is closed at a start with the kept sign-in: the kept sign-in is not blamed and no
// sign-in window opens; the player reads the closed game's own words.
TEST_F(KeptSignInRun, AClosedGameAtTheStartIsNoExpiredSignIn) {
    SignInOnce();
    simulator->SetGameClosed(true);
    StartClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 30000));
    EXPECT_EQ(endCode, ExitNoConnection);
    EXPECT_EQ(client->Browser(), nullptr);
    EXPECT_TRUE(messages.join(u' ').contains(QStringLiteral("当前时间星野还未开启")))
        << messages.join(u' ').toStdString();
    EXPECT_FALSE(LogText().contains(QStringLiteral("已失效"))) << LogText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(KeptFile())); // still good for the reopening
}

// 记住我 left unticked on the login page: nothing can be kept, and the status log says so and why.
TEST_F(KeptSignInRun, ASignInWithoutRememberMeIsSaidToEndWithTheRun) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    options.autoSignInRemembers = false;
    simulator = std::make_unique<sim::Simulator>(options);
    ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
    ASSERT_TRUE(simulator->WriteClientConfig(configFile));
    StartClient();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_FALSE(QFileInfo::exists(KeptFile()));
    EXPECT_TRUE(LogText().contains(QStringLiteral("没有勾选“记住我”"))) << LogText().toStdString();
}

// A folder where the file belongs: said at the start, and the sign-in goes on without keeping.
TEST_F(KeptSignInRun, AFolderInTheFilesPlaceIsSaidAndTheSignInGoesOn) {
    ASSERT_TRUE(QDir().mkdir(KeptFile()));
    StartClient();
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_NE(client->Browser(), nullptr);
    EXPECT_TRUE(LogText().contains(QStringLiteral("这次登录也无法保存")))
        << LogText().toStdString();
}

// A kill while the file was rewritten left its temporary name behind: the next start takes it.
TEST_F(KeptSignInRun, ALeftoverOfACutWriteGoesAtTheNextStart) {
    SignInOnce();
    const QString leftover = KeptFile() + QStringLiteral(".new-k1LLed");
    ASSERT_TRUE(QFile::copy(KeptFile(), leftover));
    StartClient();
    ASSERT_TRUE(WaitLoggedIn(10000));
    EXPECT_TRUE(client->SignedInWithKeptSignIn());
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

// A folder that does not exist holds no sign-in: said, with the usage exit code.
TEST_F(KeptSignInRun, ForgetSignInOfAFolderThatDoesNotExist) {
    QProcess process;
    process.start(QStringLiteral(XY_CLIENT_PROGRAM),
                  {QStringLiteral("--forget-sign-in"), QStringLiteral("--workdir"),
                   dir.filePath(QStringLiteral("no-such-folder"))});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), ExitUsage);
    const QString output =
        QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_TRUE(output.contains(QStringLiteral("不存在"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("已删除"))) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no-such-folder"))));
}

} // namespace
} // namespace xy::test
