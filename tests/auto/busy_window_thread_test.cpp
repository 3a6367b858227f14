// A battle's pauses belong to its worker and the network thread: a window thread held up by
// other work (a handler that takes long, large pictures) moves no battle message.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "battle_fixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace xy;
using namespace xy::test;
using namespace std::chrono_literals;

namespace {

// A message that waited for the window thread would leave 50 ms late (when the window thread is
// free again). On a quiet machine it leaves within a millisecond; the margin leaves room for a
// test run that shares two cores with other suites. The sanitizers slow every thread: there the
// run is about races, and the normal build checks the schedule.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr auto kLateAtMost = 150ms;
#else
constexpr auto kLateAtMost = 20ms;
#endif

TEST_F(BattleOnSimulator, AWindowThreadBusyFor200MsDelaysNoBattleMessage) {
    StartLoggedIn();
    LoopRunner runner(ctx);
    runner.Start({.run = [this](RunControl& run) {
        return RunWildBattle(run, log, {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")});
    }});
    ASSERT_TRUE(WaitForFrames(kPreBattlePerPet, 1));
    const auto first = simulator->FramesWithCommand(kPreBattlePerPet).front();
    // The battle request is due one pause after the pre-battle request; the window thread is
    // held up from well before that moment until well after it.
    const auto due = first.received + Scaled(1255);
    std::this_thread::sleep_until(due - 150ms);
    std::this_thread::sleep_for(200ms);

    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    runner.RequestStop();
    ASSERT_TRUE(WaitFor([&] { return !runner.Running(); }, 60000));
    const auto request = simulator->FramesWithCommand(kBattleRequest).front();
    const auto gap = Gap(first, request);
    EXPECT_GE(gap, Scaled(1255) - 1ms);
    EXPECT_LE(gap, Scaled(1255) + kLateAtMost)
        << std::chrono::duration<double, std::milli>(gap - Scaled(1255)).count() << " ms late";
}

} // namespace
