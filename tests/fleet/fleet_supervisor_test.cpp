// The fleet runs a client for every account folder under its root: a few signing in at a time,
// folders that come and go while it runs, and clients that end by themselves started again or
// given up as the service unit would.

#include "fleet_fixture.h"

#include "accounts/account_list.h"
#include "accounts/accounts_model.h"
#include "control/control_client.h"

#include <csignal>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;
using Stage = fleet::Supervision::Stage;

namespace {

class FleetSupervisorTest : public FleetFixture {};

TEST_F(FleetSupervisorTest, StartsEveryAccountFolderButHiddenOnes) {
    const QString a = Account(u"a"_s);
    const QString b = Account(u"b"_s);
    const QString hidden = Account(u".xingye-fleet"_s);
    // A phase already past the sign-in means that neither client holds up the other's start.
    Write(a, u"phase"_s, "logged-in");
    Write(b, u"phase"_s, "logged-in");
    Supervise(QStringLiteral(XY_FAKE_CLIENT), 3, {u"/srv/config.ini"_s, u"wild"_s});

    ASSERT_TRUE(QTest::qWaitFor([&] { return Started(a) && Started(b); }, 10000));
    // One argument stands on each line; SkipEmptyParts drops the empty piece that a final newline
    // would leave.
    const QStringList args = Read(a, u"args.txt"_s).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(args, (QStringList{u"--workdir"_s, a, u"--config"_s, u"/srv/config.ini"_s,
                                 u"--start"_s, u"wild"_s}));
    // Looked at only after both other clients have started, so the hidden folder had its chance
    // too.
    EXPECT_FALSE(Started(hidden));
    EXPECT_EQ(m_supervisor->Model()->rowCount(), 2);
}

TEST_F(FleetSupervisorTest, AFoldersOwnConfigAndStartComeFirst) {
    const QString a = Account(u"a"_s);
    // An empty file is enough: that the folder has a config.ini decides, not what it holds.
    Write(a, u"config.ini"_s, "");
    Write(a, u"options.ini"_s, "[fleet]\nstart = plan\n");
    Supervise(QStringLiteral(XY_FAKE_CLIENT), 3, {u"/srv/config.ini"_s, u"wild"_s});

    ASSERT_TRUE(QTest::qWaitFor([&] { return Started(a); }, 10000));
    const QStringList args = Read(a, u"args.txt"_s).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(args, (QStringList{u"--workdir"_s, a, u"--config"_s,
                                 QDir(a).filePath(u"config.ini"_s), u"--start"_s, u"plan"_s}));
}

TEST_F(FleetSupervisorTest, TheAccountsWindowsListCanNameTheFolders) {
    const QString listed = Account(u"listed"_s);
    const QString other = Account(u"other"_s);
    // The list names only one of the two folders, so a start of the other would show that
    // something besides the list was consulted.
    const QString list = m_dir.filePath(u"accounts.ini"_s);
    {
        // The scope ends the list object before AccountFolders is given the same file.
        accounts::AccountList accounts(list);
        accounts.Add(listed, u"/srv/own.ini"_s);
    }
    fleet::AccountFolders folders({}, list, {});
    // It holds a pointer to folders, so it is declared after it and thereby destroyed before it.
    fleet::FleetSupervisor supervisor(&folders);
    supervisor.Launcher()->SetProgram(QStringLiteral(XY_FAKE_CLIENT));
    supervisor.Start(100, 500);
    folders.Watch(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started(listed); }, 10000));
    EXPECT_TRUE(Read(listed, u"args.txt"_s).contains(u"/srv/own.ini"_s));
    EXPECT_FALSE(Started(other));
    bool ended = false;
    // Connected before EndAll, so the signal is not missed even if it comes during that call.
    QObject::connect(&supervisor, &fleet::FleetSupervisor::ended, [&ended] { ended = true; });
    supervisor.EndAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
}

TEST_F(FleetSupervisorTest, SignsInOneAtATimeWhenAskedTo) {
    const QString a = Account(u"a"_s);
    const QString b = Account(u"b"_s);
    // No phase file is written here, so the first client stays in its sign-in and keeps the single
    // place taken.
    Supervise(QStringLiteral(XY_FAKE_CLIENT), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return Started(a) || Started(b); }, 10000));
    // Either folder may be the first, so the test takes whichever started and names the other from
    // it.
    const QString first = Started(a) ? a : b;
    const QString second = first == a ? b : a;
    // The second waits while the first signs in …
    QTest::qWait(500);
    EXPECT_FALSE(Started(second));
    // … and starts once the first is past it.
    Write(first, u"phase"_s, "logged-in");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Started(second); }, 10000));
}

TEST_F(FleetSupervisorTest, TheGapBetweenLoginsHoldsTheNextStartBack) {
    const QString a = Account(u"a"_s);
    const QString b = Account(u"b"_s);
    Write(a, u"phase"_s, "logged-in");
    Write(b, u"phase"_s, "logged-in");
    // The gap is 3600'000 ms, an hour, far beyond the test's own run; the limit of 3 leaves room
    // for both, so only the gap can hold the second back.
    Supervise(QStringLiteral(XY_FAKE_CLIENT), 3, {},
              [](accounts::ClientLauncher* launcher) { launcher->SetGapBetweenStarts(3600'000); });

    // The test counts on a being started before b; b must be the one left waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control::ChannelListens(a); }, 10000));
    // The first is past its sign-in and there is room for two more, but an hour has not passed.
    QTest::qWait(500);
    EXPECT_FALSE(Started(b));
    // Queued shows that b is known and waiting for its turn, not that it was overlooked.
    EXPECT_EQ(m_supervisor->Launcher()->State(b).stage, accounts::LaunchState::Stage::Queued);
}

TEST_F(FleetSupervisorTest, AFolderAddedIsStartedAndOneRemovedIsEnded) {
    const QString a = Account(u"a"_s);
    Write(a, u"phase"_s, "logged-in");
    Supervise(QStringLiteral(XY_FAKE_CLIENT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control::ChannelListens(a); }, 10000));

    const QString b = Account(u"b"_s);
    Write(b, u"phase"_s, "logged-in");
    ASSERT_TRUE(QTest::qWaitFor([&] { return control::ChannelListens(b); }, 10000));
    EXPECT_EQ(m_supervisor->Model()->rowCount(), 2);

    // The folder goes out of the root: its client is ended.
    const qint64 pid = m_supervisor->Launcher()->State(b).pid;
    // The check matters for the kill below: a pid of 0 would address the test's own process group,
    // which always exists, and the wait could not succeed.
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(QDir().rename(b, m_dir.filePath(u"away"_s)));
    // Signal 0 sends nothing and only asks whether the process exists. One that has ended but was
    // not yet reaped still counts as existing, so this waits for the reaping as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 15000));
    EXPECT_EQ(m_supervisor->Model()->rowCount(), 1);
    EXPECT_TRUE(control::ChannelListens(a));
}

// One way for a client to end, and what must follow. {1, 5, Failed} means that a client ending
// with 1 is started five times in all and then given up; {2, 1, Stayed} means that one ending with
// 2 is left alone after its first start.
struct EndCase {
    int exitCode;
    int starts;
    Stage stage;
};

class FleetRestartTest : public FleetFixture, public testing::WithParamInterface<EndCase> {};

TEST_P(FleetRestartTest, FollowsTheServiceUnitsRule) {
    const QString a = Account(u"a"_s);
    Write(a, u"code"_s, QByteArray::number(GetParam().exitCode));
    Supervise(CountingClient());

    // Waits for either verdict, not just the expected one, so a wrong verdict fails at the
    // comparison below instead of running into the timeout.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Stage stage = m_supervisor->State(a).stage;
            return stage == Stage::Stayed || stage == Stage::Failed;
        },
        20000));
    // Nothing more is started after the verdict.
    QTest::qWait(300);
    EXPECT_EQ(Starts(a), GetParam().starts);
    const fleet::Supervision supervision = m_supervisor->State(a);
    EXPECT_EQ(supervision.stage, GetParam().stage);
    EXPECT_EQ(supervision.exitCode, GetParam().exitCode);
    // Only the last start's output is kept: after five starts it reads "last words of start 5",
    // with nothing of the four before.
    EXPECT_EQ(supervision.lastLines,
              QStringList{u"last words of start %1"_s.arg(GetParam().starts)});
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, FleetRestartTest,
                         testing::Values(EndCase{1, 5, Stage::Failed}, EndCase{5, 5, Stage::Failed},
                                         EndCase{8, 5, Stage::Failed}, EndCase{2, 1, Stage::Stayed},
                                         EndCase{4, 1, Stage::Stayed}, EndCase{6, 1, Stage::Stayed},
                                         EndCase{7, 1, Stage::Stayed}));

TEST_F(FleetSupervisorTest, AStopAskedForIsNotRestartedAndAPersonsStartCountsAfresh) {
    const QString a = Account(u"a"_s);
    Write(a, u"phase"_s, "logged-in");
    Supervise(QStringLiteral(XY_FAKE_CLIENT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control::ChannelListens(a); }, 10000));

    m_supervisor->End(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control::ChannelListens(a); }, 10000));
    // Time for a restart that must not come; the channel is then looked at once more.
    QTest::qWait(300);
    EXPECT_FALSE(control::ChannelListens(a));
    EXPECT_EQ(m_supervisor->State(a).stage, Stage::Stopped);

    QFile::remove(QDir(a).filePath(u"args.txt"_s));
    // Launch takes the account out of Stopped and back under supervision, so a stop holds only
    // until someone starts the client again.
    m_supervisor->Launch(a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control::ChannelListens(a); }, 10000));
    EXPECT_EQ(m_supervisor->State(a).stage, Stage::Supervised);
}

TEST_F(FleetSupervisorTest, ARestartEndsTheClientAndStartsItAgain) {
    const QString a = Account(u"a"_s);
    Write(a, u"phase"_s, "logged-in");
    Supervise(QStringLiteral(XY_FAKE_CLIENT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control::ChannelListens(a); }, 10000));
    // Kept to tell the new client from the old one, which may still be running just after Restart
    // returns.
    const qint64 pid = m_supervisor->Launcher()->State(a).pid;

    m_supervisor->Restart(a);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const accounts::LaunchState state = m_supervisor->Launcher()->State(a);
            // Running alone could still be the old client, and a new pid alone could be one that
            // does not answer yet; together with the listening channel they show that the
            // replacement serves.
            return state.stage == accounts::LaunchState::Stage::Running && state.pid != pid &&
                   control::ChannelListens(a);
        },
        15000));
    // The old client was asked to quit and had time to note the request, so it was not simply
    // killed.
    EXPECT_TRUE(Read(a, u"requests.txt"_s).contains(u"quit"_s));
}

} // namespace
