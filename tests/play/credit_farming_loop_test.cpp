// Credit farming without a window, against the simulator on the fast clock: no start without an
// open view or a project, the travel and the cycles on the wire, the rounds and totals in the
// model, a stop not asked for by the player, and the resumed project.

#include "play/credit_farming_controller.h"
#include "tests/auto/battle_fixture.h"
#include "util/gbk.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kBlankProject = 3;
constexpr std::uint32_t kChangeScene = 0x00030004;
constexpr std::uint32_t kCycleStart = 0x00030025;
const QByteArray kAwardPath = "/cgi-bin/hurdle_game_award";
constexpr int kWait = 20000;

class CreditLoopWithoutWindow : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        SetTimeScale(0.01); // a cycle's 38 one-second rounds in 380 ms
        sim::SimulatorOptions options;
        options.startMap = 72;
        StartLoggedIn(options);
        SetAwardQueryTail();
        loop = std::make_unique<play::CreditFarmingController>(
            ctx, model, log, shell,
            CreditFarm::Settings{simulator->WebHostPort().toStdString(),
                                 simulator->WebHostPort().toStdString(), 10});
        QObject::connect(loop.get(), &play::CreditFarmingController::messageWanted,
                         [this](const QString& text) { messages << text; });
    }
    void TearDown() override {
        loop.reset();
        BattleOnSimulator::TearDown();
    }
    void OpenView(int project) {
        model.SetViewOpen(true);
        model.ChooseProject(project);
    }
    bool Logged(const QString& line) const {
        return log.Content().find(GbkFromQString(line)) != Text::npos;
    }
    bool Stopped() const { return !loop->State().IsRunning() && !loop->Runner().Active(); }

    CreditFarmingModel model;
    std::unique_ptr<play::CreditFarmingController> loop;
    QStringList messages;
};

TEST_F(CreditLoopWithoutWindow, NoOpenViewOrNoProjectStartsNothing) {
    struct Case {
        const char* what;
        bool viewOpen;
        int project;
        QStringList messages;
    };
    const Case cases[] = {
        {"no view", false, 2, {}},
        {"the blank slot", true, kBlankProject, {u"请选择刷学分的项目哟"_s}},
        {"no slot", true, -1, {u"请选择刷学分的项目哟"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetViewOpen(c.viewOpen);
        model.ChooseProject(c.project);
        messages.clear();
        loop->StartOrStop();
        EXPECT_EQ(messages, c.messages);
        EXPECT_TRUE(loop->State().IsIdle());
    }
    Pump(50);
    EXPECT_TRUE(simulator->FramesWithCommand(kChangeScene).empty());
    EXPECT_TRUE(simulator->FramesWithCommand(kCycleStart).empty());
    EXPECT_EQ(model.RoundsPerCycle(), 0);
    EXPECT_EQ(log.Activity(), u"等待用户操作...."_s);
}

TEST_F(CreditLoopWithoutWindow, StaminaTravelsToTheThemeParkFarmsAndCountsTheTotals) {
    OpenView(2); // 刷体能 [夹娃娃机]
    loop->StartOrStop();
    EXPECT_TRUE(loop->State().IsRunning());
    EXPECT_EQ(log.Activity(), u"正在刷学分中...."_s);
    EXPECT_EQ(model.RoundsPerCycle(), 38);
    EXPECT_TRUE(Logged(u"开始刷学分"_s));

    ASSERT_TRUE(simulator->WaitUntil([&] { return model.Totals().money == 50; }, kWait));
    std::vector<std::uint32_t> commands;
    for (const auto& frame : simulator->Frames())
        if (frame.command == kChangeScene || frame.command == kCycleStart)
            commands.push_back(frame.command);
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], kChangeScene);
    EXPECT_EQ(commands[1], kCycleStart);
    EXPECT_EQ(simulator->FramesWithCommand(kChangeScene)[0].payload.mid(2, 2),
              QByteArray::fromHex("0010"));
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart)[0].payload,
              QByteArray::fromHex("000007E1"));
    const AwardAmounts earned{.money = 50, .credits = 2, .stamina = 3, .intellect = 0, .charm = 0};
    EXPECT_EQ(model.Totals(), earned);
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 1);

    // The blank slot answers even the stop click, and farming goes on.
    model.ChooseProject(kBlankProject);
    loop->StartOrStop();
    EXPECT_EQ(messages, QStringList{u"请选择刷学分的项目哟"_s});
    EXPECT_TRUE(loop->State().IsRunning());

    model.ChooseProject(2);
    loop->StartOrStop();
    EXPECT_FALSE(loop->State().IsRunning());
    EXPECT_EQ(log.Activity(), u"等待用户操作...."_s);
    ASSERT_TRUE(simulator->WaitUntil([&] { return Logged(u"刷学分停止"_s); }, kWait));
    EXPECT_GT(model.Round(), 0) << "the round stays where it was";
}

// A stop the player did not ask for stops the project being farmed, whichever slot is current,
// and asks for no project.
TEST_F(CreditLoopWithoutWindow, AStopNotAskedForStopsFarmingWhileTheBlankSlotIsCurrent) {
    EXPECT_FALSE(loop->StopFarming()) << "nothing runs";
    OpenView(1); // 刷魅力 [皇家舞会]
    loop->StartOrStop();
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleStart, 1, kWait));
    model.ChooseProject(kBlankProject);
    EXPECT_TRUE(loop->StopFarming());
    EXPECT_FALSE(loop->StopFarming());
    EXPECT_EQ(log.Activity(), u"等待用户操作...."_s);
    ASSERT_TRUE(simulator->WaitUntil([&] { return Logged(u"刷学分停止"_s); }, kWait));
    ASSERT_TRUE(simulator->WaitUntil([&] { return Stopped(); }, kWait));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
}

// After a reconnection farming goes on with the project that ran, not the slot current since; a
// loop that never ran is not started.
TEST_F(CreditLoopWithoutWindow, AResumedLoopFarmsTheProjectThatRan) {
    loop->ResumeLastRun();
    EXPECT_TRUE(loop->State().IsIdle()) << "never ran";

    OpenView(1);
    loop->StartOrStop();
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleStart, 1, kWait));
    loop->StartOrStop();
    ASSERT_TRUE(simulator->WaitUntil([&] { return Stopped(); }, kWait));
    const QByteArray first = simulator->FramesWithCommand(kCycleStart)[0].payload;
    simulator->ClearRecord();

    model.ChooseProject(0); // another project current now
    loop->ResumeLastRun();
    EXPECT_TRUE(loop->State().IsRunning());
    EXPECT_EQ(log.Activity(), u"正在刷学分中...."_s);
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleStart, 1, kWait));
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart)[0].payload, first);
    EXPECT_TRUE(loop->StopFarming());
    ASSERT_TRUE(simulator->WaitUntil([&] { return Stopped(); }, kWait));
}

} // namespace
