// A sign-in display's lifetime with stand-in programs: its X server without TCP and with an
// auth file of the user's alone, its VNC server on a unix socket only, the sign-in kept into the
// account's folder and everything ended then; one display per account; closed when unused;
// every display ended at once; and a sign-in that keeps nothing leaves the folder alone.

#include "sign_in_display_fixture.h"

#include "fleet/sign_in_displays.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

using namespace xy;
using namespace xy::fleet;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

class SignInDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ViewerBuiltIn())
            GTEST_SKIP() << "skipped: noVNC was not found when the fleet was built";
    }
    AccountFolder Account(const QString& name) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        QFile config(QDir(path).filePath(u"config.ini"_s));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        return {path, config.fileName(), {}};
    }
    static void Touch(const QString& folder, const QString& name) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static QString Value(const QString& arguments, const QString& option) {
        const QStringList words = arguments.split(u' ');
        const qsizetype at = words.indexOf(option);
        return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
    }
    bool AllEnded() const {
        return !m_standIns.Alive(u"Xvfb"_s) && !m_standIns.Alive(u"x11vnc"_s) &&
               !m_standIns.Alive(u"xingye"_s);
    }

    QTemporaryDir m_dir;
    SignInStandIns m_standIns;
};

TEST_F(SignInDisplayTest, TheKeptSignInGoesIntoTheAccountsFolderAndTheDisplayEnds) {
    SignInDisplays displays(m_standIns.Setup());
    const AccountFolder a = Account(u"a"_s);
    QSignalSpy ended(&displays, &SignInDisplays::ended);
    QString why;
    ASSERT_EQ(displays.Open(u"a"_s, a, &why), SignInDisplays::Opened::Started) << why.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_standIns.Alive(u"xingye"_s); }, 10000));
    EXPECT_EQ(displays.Open(u"a"_s, a, &why), SignInDisplays::Opened::AlreadyOpen);

    // The X server: no TCP, a cookie file of the user's alone.
    const QString xvfb = m_standIns.Arguments(u"Xvfb"_s);
    EXPECT_TRUE(xvfb.contains(u"-nolisten tcp"_s)) << xvfb.toStdString();
    EXPECT_TRUE(xvfb.contains(u"-displayfd 1"_s)) << xvfb.toStdString();
    const QString authority = Value(xvfb, u"-auth"_s);
    struct stat info {};
    ASSERT_EQ(::stat(authority.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The VNC server: the display the X server told, its socket only, in a folder of the
    // user's alone.
    const QString vnc = m_standIns.Arguments(u"x11vnc"_s);
    EXPECT_EQ(Value(vnc, u"-display"_s), u":77"_s);
    EXPECT_EQ(Value(vnc, u"-rfbport"_s), u"0"_s);
    const QString socket = Value(vnc, u"-unixsock"_s);
    ASSERT_EQ(::stat(QFileInfo(socket).path().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The sign-in: only to be kept, in a working folder of its own, with the account's config.
    const QString signIn = m_standIns.Arguments(u"xingye"_s);
    EXPECT_TRUE(signIn.startsWith(u"--sign-in-only --workdir "_s)) << signIn.toStdString();
    EXPECT_EQ(Value(signIn, u"--config"_s), a.config);
    EXPECT_NE(Value(signIn, u"--workdir"_s), a.path);

    Touch(a.path, u"go"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, 10000));
    EXPECT_EQ(ended[0][1].value<SignInDisplay::Outcome>(), SignInDisplay::Outcome::Kept);
    EXPECT_EQ(displays.LastOutcome(u"a"_s), u"kept"_s);
    EXPECT_FALSE(displays.IsOpen(u"a"_s));
    const QString kept = QDir(a.path).filePath(u"sign-in.cookies"_s);
    ASSERT_EQ(::lstat(kept.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kKeptLines);
    EXPECT_TRUE(AllEnded());
    // Nothing of the display is left: its cookie, its socket, the sign-in's own folder.
    EXPECT_FALSE(QFileInfo::exists(authority));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(socket).path()));
}

TEST_F(SignInDisplayTest, ASignInThatKeepsNothingLeavesTheFolderAlone) {
    SignInDisplays displays(m_standIns.Setup());
    const AccountFolder a = Account(u"a"_s);
    QSignalSpy ended(&displays, &SignInDisplays::ended);
    QString why;
    ASSERT_EQ(displays.Open(u"a"_s, a, &why), SignInDisplays::Opened::Started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_standIns.Alive(u"xingye"_s); }, 10000));
    Touch(a.path, u"fail"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, 10000));
    EXPECT_EQ(ended[0][1].value<SignInDisplay::Outcome>(), SignInDisplay::Outcome::NotKept);
    EXPECT_FALSE(QFileInfo::exists(QDir(a.path).filePath(u"sign-in.cookies"_s)));
    EXPECT_TRUE(AllEnded());
}

TEST_F(SignInDisplayTest, ADisplayNobodyUsesIsClosed) {
    SignInDisplays displays(m_standIns.Setup(300));
    const AccountFolder a = Account(u"a"_s);
    QSignalSpy ended(&displays, &SignInDisplays::ended);
    QString why;
    ASSERT_EQ(displays.Open(u"a"_s, a, &why), SignInDisplays::Opened::Started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, 10000));
    EXPECT_EQ(ended[0][1].value<SignInDisplay::Outcome>(), SignInDisplay::Outcome::Unused);
    EXPECT_EQ(displays.LastOutcome(u"a"_s), u"unused"_s);
    EXPECT_TRUE(AllEnded());
    // A new one may be opened then.
    m_standIns.Forget();
    EXPECT_EQ(displays.Open(u"a"_s, a, &why), SignInDisplays::Opened::Started);
}

TEST_F(SignInDisplayTest, EndAllEndsEveryDisplay) {
    SignInDisplays displays(m_standIns.Setup());
    QSignalSpy ended(&displays, &SignInDisplays::ended);
    QString why;
    ASSERT_EQ(displays.Open(u"a"_s, Account(u"a"_s), &why), SignInDisplays::Opened::Started);
    ASSERT_EQ(displays.Open(u"b"_s, Account(u"b"_s), &why), SignInDisplays::Opened::Started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_standIns.Alive(u"xingye"_s); }, 10000));
    displays.EndAll();
    ASSERT_EQ(ended.size(), 2);
    for (const QList<QVariant>& one : ended)
        EXPECT_EQ(one[1].value<SignInDisplay::Outcome>(), SignInDisplay::Outcome::Ended);
    EXPECT_FALSE(displays.IsOpen(u"a"_s));
    EXPECT_FALSE(displays.IsOpen(u"b"_s));
    EXPECT_TRUE(AllEnded());
}

// A fleet killed outright leaves its displays' folders (its pieces end with it): the next one
// removes them, with the sign-in they may hold, and leaves the folder of a display that runs.
TEST_F(SignInDisplayTest, TheFoldersOfAKilledFleetsDisplaysAreRemoved) {
    QTemporaryDir left(QDir::temp().filePath(u"xingye-sign-in-XXXXXX"_s));
    Touch(left.path(), u"sign-in.cookies"_s);
    // Left a while ago: one made a moment ago may not hold its lock yet.
    const timeval before[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(left.path().toLocal8Bit().constData(), before), 0);
    SignInDisplays running(m_standIns.Setup());
    QString why;
    ASSERT_EQ(running.Open(u"a"_s, Account(u"a"_s), &why), SignInDisplays::Opened::Started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_standIns.Alive(u"xingye"_s); }, 10000));
    const QString socket = Value(m_standIns.Arguments(u"x11vnc"_s), u"-unixsock"_s);

    const SignInDisplays next(m_standIns.Setup());
    EXPECT_FALSE(QFileInfo::exists(left.path()));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(socket).path()));
}

TEST_F(SignInDisplayTest, AMachineWithoutThePiecesCannotOpenOne) {
    SignInDisplaySetup setup = m_standIns.Setup();
    setup.vncServer = m_dir.filePath(u"no-such-x11vnc"_s);
    SignInDisplays displays(setup);
    EXPECT_FALSE(displays.Available());
    QString why;
    EXPECT_EQ(displays.Open(u"a"_s, Account(u"a"_s), &why), SignInDisplays::Opened::Unavailable);
    EXPECT_TRUE(why.contains(u"x11vnc"_s));
}

} // namespace
