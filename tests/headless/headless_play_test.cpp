// What xingye-headless plays as the windowed client does: the plan, the loop that goes on after a
// lost connection, and a start in the game's closed hours, on the simulator's record.

#include "headless_support.h"

#include <QFile>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

class HeadlessPlay : public HeadlessOnSimulator {
protected:
    void WriteFile(const QString& name, const QByteArray& text) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// --start plan: the folder's plan runs once logged in, its task's loop plays to the task's end and
// the plan is done; the status tells it.
TEST_F(HeadlessPlay, StartPlanRunsThePlan) {
    StartSimulator();
    KeepSignIn();
    WriteFile(u"plan.ini"_s,
              "[plan]\nversion = 1\nrepeat = once\n[task1]\nkind = wild\nuntil = battles:2\n");
    Launch({u"--start"_s, u"plan"_s});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Status().value("plan"_L1).toObject().value("state"_L1).toString() == u"done"_s;
        },
        90000))
        << Stderr().toStdString();
    EXPECT_GE(simulator->BattlesEnded(), 2);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Status().value("loop"_L1).toString() == u"none"_s; }, 20000));
    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0);
}

struct StartCase {
    const char* name;
    QStringList arguments;
    QString loop; // as the status names it
};

class HeadlessStart : public HeadlessPlay, public testing::WithParamInterface<StartCase> {};

// --start temple and --start credit with their choices: the loop runs as the status tells it, and
// the temple method fights (the simulator's record).
TEST_P(HeadlessStart, StartsTheLoopWithItsChoice) {
    StartSimulator();
    KeepSignIn();
    Launch(GetParam().arguments);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Status().value("loop"_L1).toString() == GetParam().loop; }, 60000))
        << Stderr().toStdString();
    if (GetParam().loop.startsWith(u"temple"_s)) {
        EXPECT_TRUE(WaitForBattles(1)) << Stderr().toStdString();
    }
    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, HeadlessStart,
    testing::Values(
        StartCase{"Temple", {u"--start"_s, u"temple"_s, u"--method"_s, u"2"_s}, u"temple-2"_s},
        StartCase{"Credit", {u"--start"_s, u"credit"_s, u"--project"_s, u"体能"_s}, u"credit"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// A plan that cannot run ends the start with 2, its problem said, before any login.
TEST_F(HeadlessPlay, StartPlanWithoutAPlanEndsWithTwo) {
    StartSimulator();
    KeepSignIn();
    Launch({u"--start"_s, u"plan"_s});
    EXPECT_EQ(EndCode(15000), 2);
    EXPECT_TRUE(Stderr().contains(u"--start plan"_s)) << Stderr().toStdString();
    EXPECT_TRUE(simulator->Connections().empty());
}

// The server drops the connection after two battles: with reconnection on, the client logs in
// again and the wild battle loop fights on with what it fought.
TEST_F(HeadlessPlay, TheWildLoopGoesOnAfterALostConnection) {
    sim::SimulatorOptions options;
    options.dropAfterBattles = 2;
    StartSimulator(options);
    KeepSignIn();
    WriteFile(u"options.ini"_s, "[reconnect]\nenabled = true\n");
    Launch({u"--start"_s, u"wild"_s});
    ASSERT_TRUE(WaitForBattles(4, 90000)) << Stderr().toStdString();
    EXPECT_GE(simulator->Connections().size(), 2u);
    EXPECT_TRUE(Stderr().contains(u"与服务器断开连接"_s)) << Stderr().toStdString();
    EXPECT_EQ(Status().value("loop"_L1).toString(), u"wild"_s);
    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0);
}

// Started while the game is closed: the client waits for it (phase waiting-for-game, said on
// stderr) instead of ending with 5, and plays once it opens.
TEST_F(HeadlessPlay, AStartInClosedHoursWaitsForTheGame) {
    sim::SimulatorOptions options;
    options.closedForSeconds = 4;
    StartSimulator(options);
    KeepSignIn();
    WriteFile(u"options.ini"_s, "[reconnect]\nenabled = true\n");
    Launch({u"--start"_s, u"wild"_s});
    ASSERT_TRUE(WaitForPhase(u"waiting-for-game"_s)) << Stderr().toStdString();
    // The line may reach us a moment after the channel has told the phase.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Stderr().contains(u"等待开放后继续"_s); }, 10000))
        << Stderr().toStdString();
    ASSERT_TRUE(WaitForBattles(1, 90000)) << Stderr().toStdString();
    EXPECT_EQ(Phase(), u"logged-in"_s);
    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0);
}

} // namespace
