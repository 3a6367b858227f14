// xingye-fleet as a service manager runs it: started on a root that holds accounts, ended by
// SIGTERM, after which none of its clients runs; and the client program it picks.

#include "fleet_fixture.h"

#include "control/control_client.h"
#include "fleet/fleet_main.h"

#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the built fleet program as a child process and judges it from outside, by its exit code,
// its output streams and what it leaves under the root. The fixture supplies the temporary folder,
// the account folders and the file helpers. One case covers a full start and SIGTERM, others cover
// command lines refused with exit code 2, and another covers --print-url. The last test starts no
// process and calls fleet::ChooseClient directly.
class FleetProgramTest : public FleetFixture {};

TEST_F(FleetProgramTest, SigtermEndsEveryClientAndThenTheFleet) {
    const QString a = Account(u"a"_s);
    const QString b = Account(u"b"_s);
    Write(a, u"phase"_s, "logged-in");
    Write(b, u"phase"_s, "logged-in");
    QProcess fleet;
    fleet.setProcessChannelMode(QProcess::ForwardedChannels);
    fleet.start(QStringLiteral(XY_FLEET_PROGRAM),
                {u"--root"_s, Root(), u"--client"_s, QStringLiteral(XY_FAKE_CLIENT),
                 u"--login-gap"_s, u"0"_s, u"--listen"_s, u"127.0.0.1:0"_s});
    ASSERT_TRUE(fleet.waitForStarted());
    // Both channels must listen before the signal goes out. Otherwise the checks at the end that
    // nothing listens would also hold for clients that never came up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control::ChannelListens(a) && control::ChannelListens(b); }, 15000));

    ::kill(static_cast<pid_t>(fleet.processId()), SIGTERM);
    ASSERT_TRUE(fleet.waitForFinished(20000));
    // A process that SIGTERM kills by default is reported as CrashExit, so NormalExit shows that
    // the fleet handled the signal and returned by itself.
    EXPECT_EQ(fleet.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fleet.exitCode(), 0);
    // Each client was asked to quit over its channel, and none listens any more.
    EXPECT_TRUE(Read(a, u"requests.txt"_s).contains(u"quit"_s));
    EXPECT_TRUE(Read(b, u"requests.txt"_s).contains(u"quit"_s));
    EXPECT_FALSE(control::ChannelListens(a));
    EXPECT_FALSE(control::ChannelListens(b));
}

TEST_F(FleetProgramTest, ARootThatIsNotAFolderIsAUsageError) {
    QProcess fleet;
    fleet.start(QStringLiteral(XY_FLEET_PROGRAM), {u"--root"_s, m_dir.filePath(u"none"_s)});
    ASSERT_TRUE(fleet.waitForFinished(10000));
    EXPECT_EQ(fleet.exitCode(), 2);
}

TEST_F(FleetProgramTest, AnotherAddressWithoutTlsOrConsentIsRefused) {
    // The root exists here, so exit code 2 cannot come from a missing folder.
    QDir().mkpath(Root());
    QProcess fleet;
    fleet.start(QStringLiteral(XY_FLEET_PROGRAM),
                {u"--root"_s, Root(), u"--listen"_s, u"0.0.0.0:0"_s});
    ASSERT_TRUE(fleet.waitForFinished(10000));
    EXPECT_EQ(fleet.exitCode(), 2);
    // Other usage errors end with 2 as well; the message pins the reason.
    EXPECT_TRUE(QString::fromUtf8(fleet.readAllStandardError()).contains(u"须用 TLS"_s));
    // Nothing was started or made for it.
    EXPECT_FALSE(QFileInfo::exists(QDir(Root()).filePath(u".xingye-fleet"_s)));
}

TEST_F(FleetProgramTest, PrintUrlTellsTheAddressWithTheKeptTokenAndEnds) {
    QDir().mkpath(Root());
    // Each call is a new process, so two calls can agree on a token only through what the first
    // one left on disk.
    const auto printUrl = [&] {
        QProcess fleet;
        fleet.start(QStringLiteral(XY_FLEET_PROGRAM),
                    {u"--root"_s, Root(), u"--print-url"_s, u"--listen"_s, u"127.0.0.1:9123"_s});
        EXPECT_TRUE(fleet.waitForFinished(10000));
        EXPECT_EQ(fleet.exitCode(), 0);
        return QString::fromUtf8(fleet.readAllStandardOutput());
    };
    const QString first = printUrl();
    static const QRegularExpression kLine(
        u"^http://127\\.0\\.0\\.1:9123/\\?token=([0-9a-f]{64})\n$"_s);
    const QRegularExpressionMatch match = kLine.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.size();
    // The token is kept for the user alone, and the same at the next start.
    const QString file = QDir(Root()).filePath(u".xingye-fleet/token"_s);
    // Masks out the owner's read and write bits and expects nothing to remain. Mode 0640, for
    // example, would leave ReadGroup and fail.
    EXPECT_EQ(QFile(file).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    EXPECT_EQ(printUrl(), first);
}

TEST_F(FleetProgramTest, PrintUrlRefusesAPortNotYetChosen) {
    QDir().mkpath(Root());
    QProcess fleet;
    fleet.start(QStringLiteral(XY_FLEET_PROGRAM),
                {u"--root"_s, Root(), u"--print-url"_s, u"--listen"_s, u"127.0.0.1:0"_s});
    ASSERT_TRUE(fleet.waitForFinished(10000));
    EXPECT_EQ(fleet.exitCode(), 2);
    // Whoever captures standard output gets no unusable address; the reason goes to standard
    // error.
    EXPECT_TRUE(fleet.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(fleet.readAllStandardError()).contains(u"端口 0"_s));
}

TEST(ChooseClientTest, TheWindowedClientRunsUnattendedWithoutADisplay) {
    QTemporaryDir beside;
    // The folder is still empty, so the windowed client is the fallback and its path is returned
    // without such a file being there.
    const fleet::ClientProgram windowed = fleet::ChooseClient({}, beside.path());
    EXPECT_EQ(windowed.program, QDir(beside.path()).filePath(u"xingye"_s));
    EXPECT_EQ(windowed.arguments, QStringList{u"--unattended"_s});
    EXPECT_EQ(windowed.environment.value(u"QT_QPA_PLATFORM"_s), u"offscreen"_s);

    QFile headless(QDir(beside.path()).filePath(u"xingye-headless"_s));
    ASSERT_TRUE(headless.open(QIODevice::WriteOnly));
    headless.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    headless.close();
    // Only the new file differs from the first call, so its presence decides the choice.
    const fleet::ClientProgram chosen = fleet::ChooseClient({}, beside.path());
    EXPECT_EQ(chosen.program, headless.fileName());
    EXPECT_TRUE(chosen.arguments.isEmpty());

    // A program given by the caller wins even with the headless client lying beside.
    const fleet::ClientProgram given = fleet::ChooseClient(u"/opt/stand-in"_s, beside.path());
    EXPECT_EQ(given.program, u"/opt/stand-in"_s);
}

} // namespace
