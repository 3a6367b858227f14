// The wild battle loop without a window, against the simulator: a start from the model's
// choice, the stop that lets the battle finish, no start without an open view or with a blank
// choice, a start while the stopped battle finishes, the over-use stop, and the resumed loop
// fighting what ran.

#include "play/wild_battle_controller.h"
#include "tests/auto/battle_fixture.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

class WildLoopWithoutWindow : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        loop = std::make_unique<play::WildBattleController>(ctx, model, log);
        QObject::connect(loop.get(), &play::WildBattleController::loopStopped,
                         [this] { ++stopped; });
    }
    void TearDown() override {
        loop.reset();
        BattleOnSimulator::TearDown();
    }

    // The lists as the profile and the pet bag fill them, in a view that is open; monster and
    // skill are the chosen slots (4 is the blank one).
    void OpenView(int monster = 0, int skill = 1) {
        model.SetViewOpen(true);
        model.SetMonsterSlot(0, u"013|火苗龙"_s);
        model.SetMonsterSlot(1, u"240|小火猴"_s);
        const QString skills[] = {u"撞击"_s, u"火焰喷发"_s, u"生命火焰"_s, u"舍身爆破"_s};
        for (int i = 0; i < 4; ++i)
            model.SetSkillSlot(i, skills[i]);
        model.ChooseMonster(monster);
        model.ChooseSkill(skill);
    }
    void WaitStopped(int times = 1) {
        ASSERT_TRUE(WaitFor([&] { return stopped >= times; }, 60000));
        Pump(ScaledMs(500));
    }
    bool Idle() const {
        return loop->State().IsIdle() && !loop->Runner().Active() &&
               ctx.automation.stepDelay.load() == 0;
    }

    WildBattleModel model;
    std::unique_ptr<play::WildBattleController> loop;
    int stopped = 0;
};

TEST_F(WildLoopWithoutWindow, AStopDuringABattleLetsItFinishThenNothingIsSent) {
    StartLoggedIn(); // a battle ends after the third skill action
    OpenView();
    loop->StartOrStop();
    EXPECT_TRUE(loop->State().IsRunning());
    EXPECT_EQ(ctx.automation.stepDelay.load(), 1255);
    EXPECT_EQ(log.Activity(), u"正在刷野中...."_s);

    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    loop->StartOrStop(); // the stop request
    EXPECT_FALSE(loop->State().IsRunning());
    EXPECT_FALSE(loop->State().IsIdle()); // until the battle is over
    EXPECT_EQ(ctx.automation.stepDelay.load(), 1255);

    WaitStopped();
    const std::size_t sent = BattleFrames().size();
    EXPECT_EQ(sent, 8u);
    EXPECT_EQ(Count(kBattleRequest), 1u);
    Pump(ScaledMs(2000));
    EXPECT_EQ(BattleFrames().size(), sent);
    EXPECT_TRUE(Idle());
    EXPECT_NE(log.Activity(), u"正在刷野中...."_s);
    EXPECT_EQ(Body(BattleFrames()[1]), "0000000000000009010000000D00000000");
    EXPECT_EQ(Body(BattleFrames()[3]), "000000000000000601020000012E");
    EXPECT_TRUE(log.Content().ends_with(
        GBK("·喵喵用火焰喷发和013|火苗龙 战斗第 1次中 |12|150\\216\r\n\r\n")));
}

// Without an open view there is no choice to fight with; a blank slot is no choice either.
TEST_F(WildLoopWithoutWindow, NoOpenViewOrABlankChoiceStartsNothing) {
    StartLoggedIn();
    loop->StartOrStop(); // no view
    EXPECT_TRUE(Idle());
    const std::pair<int, int> blanks[] = {{4, 1}, {0, 4}, {4, 4}};
    for (const auto& [monster, skill] : blanks) {
        SCOPED_TRACE(testing::Message() << monster << "," << skill);
        OpenView(monster, skill);
        loop->StartOrStop();
        EXPECT_TRUE(Idle());
    }
    OpenView();
    model.SetViewOpen(false); // the view closed again: its choice goes with it
    loop->StartOrStop();
    EXPECT_TRUE(Idle());
    Pump(ScaledMs(2000));
    EXPECT_TRUE(BattleFrames().empty());
    EXPECT_EQ(ctx.automation.wildBattleCount.load(), 0);
    EXPECT_EQ(stopped, 0);
}

TEST_F(WildLoopWithoutWindow, AStartWhileTheStoppedBattleFinishesTakesItOverWithoutDoubling) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    OpenView();
    loop->StartOrStop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    loop->StartOrStop(); // stop
    loop->StartOrStop(); // and start again while the battle goes on
    EXPECT_TRUE(loop->State().IsRunning());
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    loop->StartOrStop();
    WaitStopped();
    EXPECT_EQ(stopped, 1); // the loop never stopped in between

    const auto frames = BattleFrames();
    const std::vector<std::uint32_t> battle = {kPreBattlePerPet, kBattleRequest, kBattleFollowUp,
                                               kBattleAction};
    ASSERT_EQ(frames.size(), 2 * battle.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].command, battle[i % 4]);
        if (i > 0)
            EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), 1255);
    }
    EXPECT_TRUE(Idle());
}

TEST_F(WildLoopWithoutWindow, TheOveruseNoticeStopsTheLoopAndALaterStartFightsOneBattle) {
    sim::SimulatorOptions options;
    options.overuseBattles = 1;
    options.overuseWindowSeconds = 3600;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    OpenView();
    loop->StartOrStop();
    WaitStopped();
    EXPECT_EQ(Count(kBattleRequest), 2u);
    EXPECT_TRUE(Idle());

    loop->StartOrStop();
    EXPECT_TRUE(loop->State().IsRunning());
    WaitStopped(2);
    EXPECT_EQ(Count(kBattleRequest), 3u);
    EXPECT_TRUE(Idle());
    EXPECT_NE(log.Content().find(GBK(" 战斗第 3次中 |")), Text::npos);
}

// After a reconnection the battles go on against the monster, with the skill, that ran, whatever
// the lists chose meanwhile; a loop that never ran is not started.
TEST_F(WildLoopWithoutWindow, AResumedLoopFightsWhatRanNotWhatTheListsChoseSince) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    loop->ResumeLastRun();
    EXPECT_TRUE(Idle()) << "never ran";

    OpenView(0, 1);
    loop->StartOrStop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    loop->StartOrStop();
    WaitStopped();
    const std::vector<sim::ZoneFrame> first = BattleFrames();
    ASSERT_EQ(first.size(), 4u);
    simulator->ClearRecord();

    OpenView(1, 0); // the lists of the new login, another choice
    loop->ResumeLastRun();
    EXPECT_TRUE(loop->State().IsRunning());
    EXPECT_EQ(log.Activity(), u"正在刷野中...."_s);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    loop->StartOrStop();
    WaitStopped(2);
    const std::vector<sim::ZoneFrame> resumed = BattleFrames();
    ASSERT_EQ(resumed.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(Body(resumed[i]), Body(first[i])) << i;
    EXPECT_TRUE(Idle());
}

} // namespace
