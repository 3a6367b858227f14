// The script player and the run model: blocks and their battle-over tests, pauses on the scaled
// clock, one run at a time, a stop at the end of a run, and a program end that does not wait.

#include "auto/battle_script.h"
#include "auto/loop_runner.h"
#include "util/delay.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

using namespace xy;
using Clock = std::chrono::steady_clock;

namespace {

// Records which steps were played and when.
struct Trace {
    // Guards steps, because the LoopRunner tests play on a worker thread while the test thread
    // reads. ScriptPlayer::Play returns only when playing is over, so tests that call it directly
    // may read steps without the lock.
    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> steps;

    // Returns a message that records its id and the time when the player calls it, not when the
    // script is built. It keeps a pointer to this Trace, which must outlive every script using it.
    // Returning true tells the player to carry on.
    Message Mark(int id) {
        return [this, id](ScriptPlayer&) {
            std::lock_guard lock(mutex);
            steps.emplace_back(id, Clock::now());
            return true;
        };
    }
    // Hands out a copy made under the lock, so the caller can inspect it while a worker keeps
    // adding steps.
    std::vector<int> Ids() {
        std::lock_guard lock(mutex);
        std::vector<int> ids;
        for (const auto& [id, when] : steps)
            ids.push_back(id);
        return ids;
    }
};

class ScriptPlayerTest : public testing::Test {
protected:
    // Pauses last a hundredth of their nominal time, so 1255 ms becomes 12.55 ms. The scale is
    // global, hence the reset in TearDown, without which later tests would run on the fast clock.
    void SetUp() override { SetTimeScale(0.01); }
    void TearDown() override { SetTimeScale(1.0); }
    RunContext ctx;
    Trace trace;
};

TEST_F(ScriptPlayerTest, RepetitionsStopAtTheFirstBattleOverFlag) {
    struct Case {
        int times;
        int flagAfter; // the flag is set by the repetition with this number (0: never)
        std::vector<int> played;
    };
    // In {4, 1} the first repetition records 2 and 3 and then raises the flag, so the other three
    // are not played and 1, 2, 3 remain. In {0, 0} the block has no repetitions and only the Once
    // block is played.
    const Case cases[] = {
        {4, 0, {1, 2, 3, 2, 3, 2, 3, 2, 3}},       {4, 1, {1, 2, 3}}, {4, 3, {1, 2, 3, 2, 3, 2, 3}},
        {5, 0, {1, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3}}, {0, 0, {1}},
    };
    for (const auto& c : cases) {
        trace.steps.clear();
        // The trace and the flag are shared by all cases, so both are cleared before each one.
        ctx.automation.battleOver.store(0);
        int repetition = 0;
        // Comes last in the block, so 2 and 3 are already recorded when the flag goes up. The
        // count starts at 1 through the pre-increment, which is why a flagAfter of 0 never
        // matches.
        const Message setFlag = [&](ScriptPlayer& player) {
            if (++repetition == c.flagAfter)
                player.Context().automation.battleOver.store(1);
            return true;
        };
        const Script script = {
            Once({{trace.Mark(1), 10}}),
            WhileBattleGoesOn(c.times, {{trace.Mark(2), 10}, {trace.Mark(3), 10}, {setFlag, 0}}),
        };
        ScriptPlayer player(ctx);
        // A block cut short by the battle-over flag still counts as played: Play returns true.
        EXPECT_TRUE(player.Play(script));
        EXPECT_EQ(trace.Ids(), c.played) << c.times << " times, flag after " << c.flagAfter;
    }
}

TEST_F(ScriptPlayerTest, AFlagSetBeforeTheBlockSkipsItWhole) {
    ctx.automation.battleOver.store(1);
    ScriptPlayer player(ctx);
    // The flag is tested before the first repetition as well, and Once blocks ignore it, so 1 and
    // 3 are played and 2 is not.
    EXPECT_TRUE(player.Play({Once({{trace.Mark(1), 0}}), WhileBattleGoesOn(5, {{trace.Mark(2), 0}}),
                             Once({{trace.Mark(3), 0}})}));
    EXPECT_EQ(trace.Ids(), (std::vector<int>{1, 3}));
}

TEST_F(ScriptPlayerTest, EachStepIsFollowedByItsPauseNeverShorter) {
    const int pauses[] = {1255, 100, 400, 6000, 0};
    Script script{Once({})};
    for (int i = 0; i < 5; ++i)
        script[0].steps.push_back({trace.Mark(i), pauses[i]});
    // A closing mark, so that the pause after step 4 also has a later time to be measured against.
    script.push_back(Once({{trace.Mark(5), 0}}));
    ScriptPlayer player(ctx);
    ASSERT_TRUE(player.Play(script));
    // Fatal, because the loop below reads up to steps[5]. Only lower bounds are checked there, as
    // a busy machine may lengthen a pause but nothing may shorten it.
    ASSERT_EQ(trace.steps.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(trace.steps[i + 1].second - trace.steps[i].second, ScaledDuration(pauses[i]))
            << "after step " << i;
}

TEST_F(ScriptPlayerTest, AStopCutsThePauseShortAndPlaysNothingMore) {
    // At the fixture's scale the minute would last only 600 ms and the 30 s limit below could not
    // tell a cut pause from a full one.
    SetTimeScale(1.0);
    std::stop_source stop;
    ScriptPlayer player(ctx, stop.get_token());
    // Play blocks this thread, so the stop has to come from another one.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
    });
    const auto start = Clock::now();
    // False reports that the script was stopped before its end.
    EXPECT_FALSE(player.Play({Once({{trace.Mark(1), 60000}, {trace.Mark(2), 0}})}));
    stopper.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(trace.Ids(), std::vector<int>{1});
}

// ---- the run model --------------------------------------------------------------------------

class LoopRunnerTest : public ScriptPlayerTest {
protected:
    // Waits on Active, which stays true until the current run is over, whereas Running turns false
    // as soon as a stop is requested. qWaitFor keeps handling events meanwhile, which a plain
    // sleep would not.
    bool WaitIdle(LoopRunner& runner) {
        return QTest::qWaitFor([&] { return !runner.Active(); }, 10000);
    }
};

TEST_F(LoopRunnerTest, AStopTakesEffectAtTheEndOfTheRun) {
    LoopRunner runner(ctx);
    // Atomic because the worker counts it. The plain int below relies on the stopped callback
    // running on the test's thread.
    std::atomic<int> runs{0};
    int stopped = 0;
    runner.Start({.run =
                      [&](RunControl& run) {
                          ++runs;
                          return run.Play({Once(
                              {{trace.Mark(1), 500}, {trace.Mark(2), 500}, {trace.Mark(3), 0}})});
                      },
                  .stopped = [&] { ++stopped; }});
    // Makes sure that a run has begun before the stop is requested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trace.Ids().size() >= 1; }, 5000));
    runner.RequestStop();
    EXPECT_FALSE(runner.Running());
    ASSERT_TRUE(WaitIdle(runner));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped == 1; }, 5000));
    const auto ids = trace.Ids();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids.size() % 3, 0u); // whole runs only
    EXPECT_EQ(ids.back(), 3);
    // Each run leaves three marks, and more than one run may have ended before the stop: six ids
    // must mean two runs.
    EXPECT_EQ(static_cast<int>(ids.size()) / 3, runs.load());
}

TEST_F(LoopRunnerTest, AStartWhileTheLastRunFinishesTakesItOverWithoutASecondWorker) {
    LoopRunner runner(ctx);
    std::atomic<int> inRun{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> runsOfSecond{0};
    int stopped = 0;
    // The parameter is captured by value because it is gone by the time the worker calls the run;
    // the counters outlive the runner's work and are captured by reference.
    auto loop = [&](int which) {
        return LoopRunner::Loop{.run =
                                    [&, which](RunControl& run) {
                                        // fetch_add returns the count before the addition, so
                                        // anything but 0 means another run was in progress at that
                                        // moment.
                                        if (inRun.fetch_add(1) != 0)
                                            ++overlaps;
                                        // A step without a message is a pure pause, here 300 ms on
                                        // the scaled clock, long enough for the second Start to
                                        // come in the middle.
                                        const bool played = run.Play({Once({{nullptr, 30000}})});
                                        --inRun;
                                        if (which == 2)
                                            ++runsOfSecond;
                                        return played;
                                    },
                                .stopped = [&] { ++stopped; }};
    };
    runner.Start(loop(1));
    runner.RequestStop();
    runner.Start(loop(2)); // the first run is still playing
    ASSERT_TRUE(QTest::qWaitFor([&] { return runsOfSecond.load() >= 2; }, 5000));
    // The second loop took over from the first, so no stop has been reported yet; the single
    // report comes after the last RequestStop.
    EXPECT_EQ(stopped, 0);
    runner.RequestStop();
    ASSERT_TRUE(WaitIdle(runner));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped == 1; }, 5000));
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(LoopRunnerTest, TheRunsOwnStopConditionEndsTheLoop) {
    LoopRunner runner(ctx);
    std::atomic<int> runs{0};
    int stopped = 0;
    // The first two runs return true and the third returns false, which ends the loop without
    // RequestStop and still calls stopped.
    runner.Start({.run = [&](RunControl&) { return ++runs < 3; }, .stopped = [&] { ++stopped; }});
    ASSERT_TRUE(WaitIdle(runner));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped == 1; }, 5000));
    EXPECT_EQ(runs.load(), 3);
    EXPECT_FALSE(runner.Running());
}

TEST_F(LoopRunnerTest, EndingTheProgramMidRunEndsWithinASecond) {
    SetTimeScale(1.0);
    // Held by pointer so that the test decides when the runner is destroyed.
    auto runner = std::make_unique<LoopRunner>(ctx);
    bool stopped = false;
    runner->Start({.run =
                       [&](RunControl& run) {
                           return run.Play({Once({{trace.Mark(1), 60000}, {trace.Mark(2), 0}})});
                       },
                   .stopped = [&] { stopped = true; }});
    // Once the first message is out the run is in its minute-long pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trace.Ids().empty(); }, 5000));
    const auto start = Clock::now();
    runner.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    // Gives a callback that was still queued the chance to arrive before the check that none did.
    QTest::qWait(10);
    EXPECT_FALSE(stopped); // nothing is tidied in a program that is ending
    EXPECT_EQ(trace.Ids(), std::vector<int>{1});
}

// Reads the process's thread count from Linux's /proc; -1 means that no count could be read.
int ThreadCount() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

TEST_F(LoopRunnerTest, ManyRunsAndLoopsLeaveNoThreadsBehind) {
    LoopRunner runner(ctx);
    // Taken after the runner is built, so that threads made by its constructor are not counted as
    // left behind.
    const int before = ThreadCount();
    for (int loop = 0; loop < 20; ++loop) {
        std::atomic<int> runs{0};
        // A run counts only if its script was played to the end. Runs 1 to 99 return true and the
        // hundredth returns false, so each loop ends by itself after exactly 100.
        runner.Start({.run = [&](RunControl& run) {
            return run.Play({Once({{nullptr, 1}})}) && ++runs < 100;
        }});
        ASSERT_TRUE(WaitIdle(runner));
        EXPECT_EQ(runs.load(), 100);
    }
    QTest::qWait(1);
    EXPECT_LE(ThreadCount(), before + 1); // at most the last worker, not yet joined
}

} // namespace
