// The day's plan and the clock: an end at a time of day that has passed when the task's loop
// really starts, a clock that jumps while the plan waits, and a client started again the same day.

#include "tests/controllers/plan_fixture.h"

#include "plan/plan_progress.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace xy::test::plan_run;
using namespace Qt::StringLiterals;

namespace {

// A task that ends at a time of day whose loop really starts after that time (its travel took
// it past) ends at once, with no battle, and the rest of the day goes on: it does not play until
// that time the next day.
TEST_F(PlanOnSimulator, ATaskWhoseEndAtATimeOfDayHasPassedWhenItsLoopStartsEndsAtOnce) {
    Start(R"([plan]
repeat = once
[task1]
kind = wild
map = 103
until = at:08:00
[task2]
kind = wild
until = battles:1
)",
          At("2027-01-04 07:59:55"));
    // The travel and the wait for its lists take a look of the starter at the least: 20 seconds
    // of this clock.
    RunWallClockFrom(At("2027-01-04 07:59:55"));
    ASSERT_TRUE(plan->Start());
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Done, kWait));
    EXPECT_GE(WallClockNow(), At("2027-01-04 08:00:00"));
    EXPECT_TRUE(Logged(u"已到 08:00，停止"_s));
    EXPECT_EQ(simulator->FramesWithCommand(kBattleRequest).size(), 0u);
    ASSERT_TRUE(WaitForState(1, plan::TaskState::Done, kWait));
    EXPECT_EQ(simulator->FramesWithCommand(kBattleRequest).size(), 1u);
}

// A machine that sleeps through the start (its clock jumps from 07:00 to 07:59:50 while the plan
// waits for 08:00) starts the task within a minute of the game's clock of waking, with nobody
// asking the plan to look again.
TEST_F(PlanOnSimulator, AClockThatJumpedPastTheStartIsNoticedWithinAMinute) {
    Start("[task1]\nkind = wild\nuntil = battles:1\nstart = 08:00\n", At("2027-01-04 07:00:00"));
    RunWallClockFrom(At("2027-01-04 07:00:00"));
    ASSERT_TRUE(plan->Start());
    EXPECT_EQ(PlanState(), u"waiting"_s);
    Pump(50);
    RunWallClockFrom(At("2027-01-04 07:59:50"));
    // A minute and a half of the game's clock: 0.9 s.
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Running, ScaledMs(90 * 1000)));
    EXPECT_LE(WallClockNow(), At("2027-01-04 08:01:00"));
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Done, kWait));
}

// A client killed during the second task and started again the same day goes on with that task,
// its battles counted on, instead of playing the first task again.
TEST_F(PlanOnSimulator, AClientStartedAgainTheSameDayGoesOnWhereThePlanWas) {
    Start(R"([plan]
repeat = once
[task1]
kind = wild
map = 103
until = battles:1
[task2]
kind = wild
map = 104
until = battles:4
)",
          At("2027-01-04 10:00:00"));
    ASSERT_TRUE(plan->Start());
    const QString kept = folder.filePath(plan::ProgressFileName());
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::optional<plan::PlanProgress> progress = plan::LoadProgress(kept);
            return progress && progress->task == 1 && progress->counts.runs >= 2;
        },
        kWait));
    // Killed: nothing more is written, and its loop ends with it.
    plan.reset();
    const std::optional<plan::PlanProgress> progress = plan::LoadProgress(kept);
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->states[0].state, plan::TaskState::Done);
    loops->wild.Runner().RequestStop();
    ASSERT_TRUE(WaitFor([&] { return LoopsIdle(); }, kWait));
    const std::size_t scenes = simulator->FramesWithCommand(kChangeScene).size();
    const std::size_t battles = simulator->FramesWithCommand(kBattleRequest).size();

    plan = std::make_unique<play::PlanController>(folder.path(), ctx, log, starter->Starter());
    ASSERT_TRUE(plan->Start());
    EXPECT_TRUE(Logged(u"计划从第 2 项继续（今天已结束 1 项）"_s));
    EXPECT_EQ(StateOf(0), plan::TaskState::Done);
    ASSERT_TRUE(WaitForState(1, plan::TaskState::Done, kWait));
    // The first task's map is not travelled to again, and the second task plays what it had left.
    EXPECT_EQ(simulator->FramesWithCommand(kChangeScene).size(), scenes);
    EXPECT_EQ(simulator->FramesWithCommand(kBattleRequest).size() - battles,
              static_cast<std::size_t>(4 - progress->counts.runs));
}

} // namespace
