// Where nobody can sign in: a folder signed in beforehand (the simulator writes what a desktop
// sign-in leaves) plays without the sign-in helper; an unattended client with nothing kept, or
// whose sign-in the game no longer takes, says what to do and waits, takes a good sign-in.cookies
// put into its folder at once, and refuses each bad one in words, waiting on with what it had.

#include "tests/app/kept_sign_in_run.h"

#include "play/control_bridge.h"
#include "play/sign_in_wait.h"
#include "util/gbk.h"

#include "tests/support/file_mode.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace xy::test {
namespace {

class SignInWaitRun : public KeptSignInRun {
protected:
    QString StatusText() const { return QStringFromGbk(client->Log().Content()); }
    bool Waiting() const { return client->CurrentPhase() == app::ClientApp::Phase::SignInNeeded; }
    // A good sign-in of the simulated account, made elsewhere, as a desktop would have made it.
    QByteArray GoodSignIn() {
        const QString elsewhere = dir.filePath(QStringLiteral("desktop"));
        EXPECT_TRUE(simulator->WriteSignIn(elsewhere));
        return Read(QDir(elsewhere).filePath(KeptSignIn::FileName()));
    }
    void Put(const QByteArray& bytes, mode_t mode = 0600) {
        QFile::remove(KeptFile());
        QFile file(KeptFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(KeptFile()).constData(), mode), 0);
    }
};

// What the simulator wrote into a folder is a kept sign-in: the client plays at once, and the
// simulator's record shows no login page asked for and no helper was started.
TEST_F(SignInWaitRun, AFolderSignedInByTheSimulatorPlaysWithoutTheHelper) {
    ASSERT_TRUE(simulator->WriteSignIn(work));
    EXPECT_EQ(ModeOf(KeptFile()), 0600u);
    simulator->ClearRecord();
    StartClient(true, false, true);
    ASSERT_TRUE(WaitLoggedIn(20000)) << StatusText().toStdString();
    EXPECT_EQ(client->Browser(), nullptr);
    EXPECT_TRUE(client->SignedInWithKeptSignIn());
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0);
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/ptlogin"), 0);
}

// Nothing kept, unattended: the phase says a sign-in is needed, the push message says where the
// file goes, no helper starts; a good file put into the folder is taken at once.
TEST_F(SignInWaitRun, WithNothingKeptItWaitsAndTakesAFilePutIntoItsFolder) {
    StartClient(true, false, true);
    play::ControlBridge channel(*client, work);
    channel.Listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Waiting(); }, 20000)) << StatusText().toStdString();
    EXPECT_EQ(client->Browser(), nullptr);
    EXPECT_FALSE(endCode.has_value());
    ASSERT_TRUE(news.Events().contains(QStringLiteral("sign-in-needed")));
    const QString told = news.Told().back().text;
    EXPECT_TRUE(told.contains(KeptFile())) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("xingye --sign-in-only"))) << told.toStdString();
    EXPECT_EQ(channel.CurrentStatus().phase, QStringLiteral("sign-in-needed"));

    simulator->ClearRecord();
    Put(GoodSignIn());
    ASSERT_TRUE(WaitLoggedIn(20000)) << StatusText().toStdString();
    EXPECT_EQ(client->Browser(), nullptr);
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0);
    EXPECT_EQ(ModeOf(KeptFile()), 0600u);
    EXPECT_FALSE(endCode.has_value());
    client->MarkEnding();
}

// Each bad file is said (status log and push message) and changes nothing: the client waits on
// and takes the good one that follows.
TEST_F(SignInWaitRun, EachBadFileIsRefusedInWordsAndTheWaitGoesOn) {
    ASSERT_TRUE(simulator->WriteSignIn(work));
    simulator->ExpireWebSession(); // the kept sign-in no longer holds
    StartClient(true, false, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Waiting(); }, 20000)) << StatusText().toStdString();
    const QByteArray good = GoodSignIn();
    QByteArray otherHost = good;
    otherHost.replace("127.0.0.1", "example.com");
    QByteArray expired = good;
    const qsizetype at = expired.indexOf("\tFALSE\t/\tFALSE\t") + 15;
    expired.replace(at, 10, "1000000000");
    expired.replace(expired.lastIndexOf("\tFALSE\t/\tFALSE\t") + 15, 10, "1000000000");
    struct Case {
        const char* name;
        std::function<void()> put;
        const char* said;
    };
    const std::vector<Case> cases{
        {"garbage", [&] { Put("this is no sign-in\n"); }, "不是 cookie 行"},
        {"another site's", [&] { Put(otherHost); }, "别的网站（example.com）"},
        {"expired", [&] { Put(expired); }, "已过期"},
        {"open to others", [&] { Put(good, 0644); }, "0644"},
        {"huge", [&] { Put(QByteArray(KeptSignIn::kReadLimit + 1, '#')); }, "大于 64 KiB"},
        {"a link",
         [&] {
             QFile::remove(KeptFile());
             const QString target = dir.filePath(QStringLiteral("desktop/sign-in.cookies"));
             ASSERT_TRUE(QFile::link(target, KeptFile()));
         },
         "符号链接"},
        {"a FIFO",
         [&] {
             QFile::remove(KeptFile());
             ASSERT_EQ(::mkfifo(QFile::encodeName(KeptFile()).constData(), 0600), 0);
         },
         "不是普通文件"},
        {"another user's",
         [&] {
             Put(good);
             ASSERT_EQ(::chown(QFile::encodeName(KeptFile()).constData(), 65534, 65534), 0);
         },
         "属于另一个用户"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another user's" && ::geteuid() != 0)
            continue; // only root can give a file away
        news.Clear();
        c.put();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return StatusText().contains(QString::fromUtf8(c.said)); }, 20000))
            << StatusText().right(600).toStdString();
        EXPECT_TRUE(Waiting());
        EXPECT_FALSE(endCode.has_value());
        EXPECT_EQ(client->Windows().Main(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !news.Told().empty(); }, 5000));
        EXPECT_EQ(news.Told().back().event, QStringLiteral("sign-in-needed"));
        EXPECT_TRUE(news.Told().back().text.contains(QString::fromUtf8(c.said)));
    }
    // No cookie value reached the status log on the way.
    for (const QByteArray& value : simulator->CookieValuesSet())
        EXPECT_FALSE(StatusText().contains(QString::fromUtf8(value)));
    Put(good);
    ASSERT_TRUE(WaitLoggedIn(20000)) << StatusText().right(600).toStdString();
    client->MarkEnding();
}

// During unattended play the game stops taking the sign-in: the client waits instead of ending,
// and a good file brings it back through the reconnection.
TEST_F(SignInWaitRun, ASignInLostDuringPlayIsWaitedForAndTheClientReconnects) {
    WriteOptions("[reconnect]\nenabled = true\n");
    ASSERT_TRUE(simulator->WriteSignIn(work));
    StartClient(true);
    ASSERT_TRUE(WaitLoggedIn(20000));
    news.Clear();
    simulator->ExpireWebSession();
    simulator->CloseZoneConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Waiting(); }, 30000)) << LogText().toStdString();
    EXPECT_FALSE(endCode.has_value());
    EXPECT_EQ(client->Windows().SignIn(), nullptr);
    // One push message, the wait's, which says what to do.
    ASSERT_EQ(news.Count(QStringLiteral("sign-in-needed")), 1);
    for (const PlayerNews& told : news.Told()) {
        if (told.event == QStringLiteral("sign-in-needed")) {
            EXPECT_TRUE(told.text.contains(QStringLiteral("xingye --sign-in-only")))
                << told.text.toStdString();
        }
    }
    Put(GoodSignIn());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LogText().contains(QStringLiteral("重新连接成功")); }, 30000))
        << LogText().toStdString();
    EXPECT_EQ(client->CurrentPhase(), app::ClientApp::Phase::LoggedIn);
    EXPECT_FALSE(endCode.has_value());
    EXPECT_TRUE(messages.isEmpty());
    client->MarkEnding();
}

// xingye-ctl sign-in hands a file over the channel: a bad one is refused in words with its exit
// code, a file others may read is not even sent, and a good one is taken at once.
TEST_F(SignInWaitRun, XingyeCtlSignInHandsAFileToAWaitingClient) {
    StartClient(true, false, true);
    play::ControlBridge channel(*client, work);
    channel.Listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Waiting(); }, 20000));
    const QString handed = dir.filePath(QStringLiteral("handed.cookies"));
    const auto hand = [&](const QByteArray& bytes, mode_t mode) {
        QFile::remove(handed);
        QFile file(handed);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ::chmod(QFile::encodeName(handed).constData(), mode);
        QProcess ctl;
        ctl.start(QStringLiteral(XY_CTL_PROGRAM),
                  {QStringLiteral("sign-in"), work, QStringLiteral("--cookies"), handed});
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 60000));
        return std::make_pair(ctl.exitCode(), QString::fromUtf8(ctl.readAllStandardOutput() +
                                                                ctl.readAllStandardError()));
    };
    const auto [garbageCode, garbageSaid] = hand("no cookies here\n", 0600);
    EXPECT_EQ(garbageCode, 3) << garbageSaid.toStdString();
    EXPECT_TRUE(garbageSaid.contains(QStringLiteral("不是 cookie 行")))
        << garbageSaid.toStdString();
    EXPECT_TRUE(Waiting());

    const QByteArray good = GoodSignIn();
    const auto [openCode, openSaid] = hand(good, 0644);
    EXPECT_EQ(openCode, 2) << openSaid.toStdString();
    EXPECT_TRUE(openSaid.contains(QStringLiteral("0644"))) << openSaid.toStdString();
    EXPECT_TRUE(Waiting());

    const auto [goodCode, goodSaid] = hand(good, 0600);
    EXPECT_EQ(goodCode, 0) << goodSaid.toStdString();
    for (const QByteArray& value : simulator->CookieValuesSet())
        EXPECT_FALSE(goodSaid.contains(QString::fromUtf8(value)));
    ASSERT_TRUE(WaitLoggedIn(20000)) << StatusText().right(600).toStdString();
    EXPECT_EQ(Read(KeptFile()).contains(good.split('\t').last().trimmed()), true);
    EXPECT_EQ(ModeOf(KeptFile()), 0600u);
    client->MarkEnding();
}

} // namespace
} // namespace xy::test
