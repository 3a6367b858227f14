// The stop conditions of a loop on the simulator's record: the run that meets one finishes, then
// the loop stops; a plan's task whose end has come when its loop starts plays no run.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "battle_fixture.h"
#include "util/wall_clock.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;

namespace {

WildChoice FireOnDragon() {
    return {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")};
}

class StopConditionLoop : public BattleOnSimulator {
protected:
    void TearDown() override {
        runner.reset();
        BattleOnSimulator::TearDown();
    }
    std::unique_ptr<LoopRunner> runner;
    int stopped = 0;
};

TEST_F(StopConditionLoop, TheRunThatMeetsItFinishesThenTheLoopStops) {
    struct Case {
        StopConditions conditions;
        bool levelUpDuringFirstBattle;
        std::size_t battles;
        const char* line;
    };
    const Case cases[] = {
        {{.runs = 2}, false, 2, "已完成 2 次，停止"},
        {{.level = 13}, true, 1, "第一只宠物已达到 13 级，停止"},
    };
    StartLoggedIn();
    for (const Case& c : cases) {
        simulator->ClearRecord();
        ctx.petBag.Set(BagWithFirstPet());
        runner = std::make_unique<LoopRunner>(ctx);
        stopped = 0;
        runner->SetStopConditions(c.conditions, &log);
        runner->Start(
            {.run = [this](RunControl& run) { return RunWildBattle(run, log, FireOnDragon()); },
             .stopped = [this] { ++stopped; }});
        if (c.levelUpDuringFirstBattle) {
            ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
            ctx.petBag.Update([](PetBag& bag) { bag.pets[0].level = "13"; });
        }
        ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 60000)) << c.line;
        Pump(ScaledMs(3000));
        // Whole battles: each one's four opening messages and its repeated actions.
        EXPECT_EQ(Count(kBattleRequest), c.battles) << c.line;
        EXPECT_EQ(BattleFrames().size(), 8 * c.battles) << c.line;
        EXPECT_EQ(runner->LastStopCause(), LoopStopCause::Condition);
        EXPECT_EQ(runner->LastStopReason(), QString::fromUtf8(c.line));
        EXPECT_TRUE(log.Content().ends_with(GbkFromQString(QString::fromUtf8(c.line)) + "\r\n\r\n"))
            << c.line;
    }
}

// The end of a plan's task at a moment that has passed by the time its loop starts: no battle,
// the loop ends at once and says why.
TEST_F(StopConditionLoop, ATaskWhoseMomentHasPassedAtTheStartPlaysNoRun) {
    StartLoggedIn();
    ctx.petBag.Set(BagWithFirstPet());
    runner = std::make_unique<LoopRunner>(ctx);
    runner->SetStopConditions({}, &log);
    runner->SetTaskConditions({.until = WallClockNow().addSecs(-60)});
    runner->Start(
        {.run = [this](RunControl& run) { return RunWildBattle(run, log, FireOnDragon()); },
         .stopped = [this] { ++stopped; }});
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 30000));
    Pump(ScaledMs(3000));
    EXPECT_EQ(Count(kBattleRequest), 0u);
    EXPECT_EQ(runner->LastStopCause(), LoopStopCause::Task);
    EXPECT_TRUE(runner->LastStopReason().startsWith(QStringLiteral("已到 ")));
    EXPECT_EQ(runner->RunsCompleted(), 0);
}

} // namespace
