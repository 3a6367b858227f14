// The kept sign-in as the built programs meet it: a desktop sign-in made only to be kept, an
// unattended client that waits for the sign-in xingye-ctl hands over and still ends when told,
// and the simulator that writes a kept sign-in for each folder at its start.

#include "client_program_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// A desktop sign-in made only to be kept: the sign-in window, the file written for the user alone,
// the end with 0, and nothing played (no zone login on the simulator's record).
TEST_F(ClientOnSimulator, SignInOnlyKeepsTheSignInAndEndsWithoutPlaying) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    Start(options);
    Launch({u"--sign-in-only"_s});
    EXPECT_EQ(EndCode(60000), 0) << Stderr().toStdString();
    const QString kept = QDir(folder).filePath(u"sign-in.cookies"_s);
    struct stat info {};
    ASSERT_EQ(::lstat(kept.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(simulator->WebCallCount("/fcgi-bin/login2"), 0);
    EXPECT_TRUE(simulator->Connections().empty());
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    EXPECT_TRUE(out.contains(u"登录已保存到 "_s + kept)) << out.toStdString();
    for (const QByteArray& value : simulator->CookieValuesSet())
        EXPECT_FALSE(out.contains(QString::fromUtf8(value)));
}

// --unattended with nothing kept: the channel says sign-in-needed and nothing ends; the file
// handed over with xingye-ctl sign-in is taken and the client plays. Told to end instead, a kept
// file it cannot use ends it with 6 at once.
TEST_F(ClientOnSimulator, AnUnattendedClientWaitsForTheSignInThatXingyeCtlHandsOver) {
    Start(sim::SimulatorOptions{});
    Launch({u"--unattended"_s});
    const auto phase = [&] {
        const ProgramRun status = RunProgram(kCtl, {u"status"_s, u"--json"_s, folder});
        const qsizetype at = status.out.indexOf(u"\"phase\": \""_s);
        return at < 0 ? QString() : status.out.mid(at + 10).section(u'"', 0, 0);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == u"sign-in-needed"_s; }, 30000))
        << Stderr().toStdString();
    // The line may reach us a moment after the channel has told the phase.
    QString err;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            err += Stderr();
            return err.contains(u"xingye --sign-in-only"_s);
        },
        10000))
        << err.toStdString();
    EXPECT_EQ(EndCode(0), -1);

    const QString desktop = dir.filePath(u"desktop"_s);
    ASSERT_TRUE(simulator->WriteSignIn(desktop));
    const ProgramRun handed = RunProgram(
        kCtl, {u"sign-in"_s, folder, u"--cookies"_s, QDir(desktop).filePath(u"sign-in.cookies"_s)},
        WithoutDisplay(), 60000);
    EXPECT_EQ(handed.code, 0) << handed.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return phase() == u"logged-in"_s; }, 30000));
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    EXPECT_EQ(EndCode(10000), 0);

    // A kept file that others may read, told to end then: 6 at once.
    ASSERT_TRUE(QFile::setPermissions(QDir(folder).filePath(u"sign-in.cookies"_s),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOther));
    Launch({u"--unattended"_s, u"--exit-when-sign-in-needed"_s});
    EXPECT_EQ(EndCode(30000), 6) << Stderr().toStdString();
}

// While it waits for a sign-in it still ends when told: SIGTERM (systemctl stop) or a quit
// request, with 0.
TEST_F(ClientOnSimulator, AClientWaitingForASignInEndsWhenTold) {
    Start(sim::SimulatorOptions{});
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "xingye-ctl quit");
        Launch({u"--unattended"_s});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return RunProgram(kCtl, {u"status"_s, u"--json"_s, folder})
                    .out.contains(u"\"phase\": \"sign-in-needed\""_s);
            },
            30000))
            << Stderr().toStdString();
        if (bySignal)
            ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
        else
            EXPECT_EQ(RunProgram(kCtl, {u"quit"_s, folder}).code, 0);
        EXPECT_EQ(EndCode(10000), 0) << Stderr().toStdString();
    }
}

// xingye-sim --write-sign-in DIR=ACCOUNT, as the measuring script starts it: the file is there,
// the user's alone, once the simulator says so.
TEST(SimulatorProgram, WritesTheKeptSignInOfEachFolderAtItsStart) {
    QTemporaryDir dir;
    const QString first = dir.filePath(u"a/b"_s);
    const QString second = dir.filePath(u"c"_s);
    QProcess simulator;
    simulator.start(kSimulator,
                    {u"--accounts"_s, u"2"_s, u"--write-sign-in"_s, first + u"=100001"_s,
                     u"--write-sign-in"_s, second + u"=100002"_s});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return simulator.canReadLine() &&
                   QString::fromUtf8(simulator.peek(100000)).contains(u"written to "_s + second);
        },
        20000));
    for (const QString& folder : {first, second}) {
        struct stat info {};
        ASSERT_EQ(
            ::lstat(QDir(folder).filePath(u"sign-in.cookies"_s).toLocal8Bit().constData(), &info),
            0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    const QString out = QString::fromUtf8(simulator.readAllStandardOutput());
    ::kill(static_cast<pid_t>(simulator.processId()), SIGTERM);
    EXPECT_TRUE(simulator.waitForFinished(10000));
    EXPECT_FALSE(out.contains(u"xy_skey"_s)) << out.toStdString();

    const ProgramRun unknown =
        RunProgram(kSimulator, {u"--write-sign-in"_s, dir.filePath(u"d"_s) + u"=999"_s});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains(u"no account 999"_s)) << unknown.err.toStdString();
}

} // namespace
