// The fleet over real clients: the simulator serves two accounts, whose folders hold the kept
// sign-ins it wrote; the fleet starts the windowed client without a display for each folder under
// its root (wild loop, one sign-in at a time),
// and one that is killed once it plays is started again and plays on.

#include "fleet_fixture.h"

#include "accounts/accounts_model.h"
#include "fleet/fleet_main.h"
#include "sim/simulator.h"

#include <csignal>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

class FleetLiveTest : public FleetFixture {};

TEST_F(FleetLiveTest, PlaysEveryAccountAndStartsAKilledClientAgain) {
    sim::Simulator simulator({.accounts = 2, .autoSignIn = true, .autoSignInDelayMs = 200});
    ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();
    const QString config = m_dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(simulator.WriteClientConfig(config));
    const QString first = Account(u"first"_s);
    const QString second = Account(u"second"_s);
    // Signed in beforehand, as a server's folders are: nobody signs in where the fleet runs.
    ASSERT_TRUE(simulator.WriteSignIn(first, simulator.Accounts().value(0)));
    ASSERT_TRUE(simulator.WriteSignIn(second, simulator.Accounts().value(1)));

    const fleet::ClientProgram client =
        fleet::ChooseClient(QStringLiteral(XY_CLIENT), QFileInfo(XY_CLIENT).absolutePath());
    Supervise(client.program, 1, {config, u"wild"_s}, [&](accounts::ClientLauncher* launcher) {
        launcher->SetClientArguments(client.arguments);
        launcher->SetClientEnvironment(client.environment);
    });

    const accounts::AccountsModel* model = m_supervisor->Model();
    auto playing = [&](const QString& folder, qint64 battles) {
        const int row = model->RowOf(folder);
        if (row < 0)
            return false;
        const accounts::AccountRow& state = model->Row(row);
        return state.reach == accounts::AccountRow::Reach::Answered &&
               state.status.phase == u"logged-in"_s && state.status.loop == u"wild"_s &&
               state.status.battles >= battles;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing(first, 1) && playing(second, 1); }, 120000));
    EXPECT_NE(model->Row(model->RowOf(first)).status.account,
              model->Row(model->RowOf(second)).status.account);
    // The figures the page and the metrics add to the channel's status come from the client.
    const control::Status& told = model->Row(model->RowOf(second)).status;
    EXPECT_GE(told.battlesToday.value_or(-1), 1);
    EXPECT_GE(told.experience.value_or(-1), 0);
    EXPECT_EQ(told.reconnections, 0);
    EXPECT_EQ(told.pushFailures, 0);

    const qint64 pid = m_supervisor->Launcher()->State(first).pid;
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const accounts::LaunchState state = m_supervisor->Launcher()->State(first);
            return state.pid != pid && playing(first, 1);
        },
        120000));
    EXPECT_EQ(m_supervisor->State(first).stage, fleet::Supervision::Stage::Supervised);
}

} // namespace
