// The accounts window's model over real clients: the simulator serves three accounts, the window
// starts a client for each (one sign-in after another, each starting the wild battle loop), one of
// them is killed once it has signed in. The other two show as playing with their battles counted,
// the killed one as crashed with the signal's number.

#include "accounts_fixture.h"
#include "sim/simulator.h"

#include <QSet>

#include <csignal>

using namespace xy;
using namespace xy::test;
using Column = xy::accounts::AccountsModel::Column;
using namespace Qt::StringLiterals;

class AccountsLiveTest : public AccountsFixture {};

TEST_F(AccountsLiveTest, ShowsPlayingClientsAndOneThatCrashed) {
    sim::Simulator simulator({.accounts = 3, .autoSignIn = true, .autoSignInDelayMs = 200});
    ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();
    const QString config = m_dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(simulator.WriteClientConfig(config));

    // The client makes the folder that does not exist yet, and is found in it from the start.
    const QString first = NewFolder(u"first"_s);
    const QString crashed = Folder(u"crashed"_s);
    const QString second = Folder(u"second"_s);
    Open({first, crashed, second});
    m_list->SetConfig(config);
    Launcher()->SetProgram(QStringLiteral(XY_CLIENT));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return RowOf(first).reach == accounts::AccountRow::Reach::NoClient &&
                   RowOf(crashed).reach == accounts::AccountRow::Reach::NoClient &&
                   RowOf(second).reach == accounts::AccountRow::Reach::NoClient;
        },
        10000));
    ASSERT_EQ(Controller()->LaunchAll(true), 3);

    // The one in the middle is killed once signed in; the one after it was waiting for that.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return RowOf(crashed).status.phase == u"logged-in"_s; }, 90000))
        << Shown(crashed, Column::StateColumn).toStdString();
    const qint64 pid = Launcher()->State(crashed).pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Shown(crashed, Column::StateColumn) == u"已崩溃（退出码 9）"_s; }, 10000))
        << Shown(crashed, Column::StateColumn).toStdString();
    EXPECT_EQ(RowOf(crashed).launch.exitStatus, QProcess::CrashExit);
    EXPECT_EQ(Shown(crashed, Column::BattlesColumn), u"—"_s);

    auto playing = [&](const QString& folder) {
        const accounts::AccountRow& row = RowOf(folder);
        return row.reach == accounts::AccountRow::Reach::Answered &&
               row.status.phase == u"logged-in"_s && row.status.loop == u"wild"_s &&
               row.status.battles >= 2;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing(first) && playing(second); }, 90000))
        << Shown(first, Column::StateColumn).toStdString() << " "
        << Shown(second, Column::StateColumn).toStdString();
    for (const QString& folder : {first, second}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(Shown(folder, Column::StateColumn), u"已登录"_s);
        EXPECT_EQ(Shown(folder, Column::LoopColumn), u"刷野"_s);
        EXPECT_GE(Shown(folder, Column::BattlesColumn).toInt(), 2);
        // Told by the client with its experience per hour, not guessed later by the window.
        EXPECT_NE(Shown(folder, Column::BattlesPerHourColumn), u"—"_s);
        EXPECT_NE(Shown(folder, Column::ExpPerHourColumn), u"—"_s);
        EXPECT_TRUE(simulator.Accounts().contains(RowOf(folder).status.account));
    }
    // Each client played an account of its own.
    EXPECT_NE(RowOf(first).status.account, RowOf(second).status.account);
    EXPECT_GT(Model()->ExpPerHourSum(), 0);
}
