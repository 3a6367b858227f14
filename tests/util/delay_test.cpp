/*
 * Checks the pauses of Delay() and the time scale against a steady clock. On the window thread a
 * pause must keep Qt's events running and end when the application quits; on either thread a stop
 * token cuts it short. The requested length is a strict lower bound, and upper bounds appear only
 * where a pause must be skipped or cut short. The scale outlives the call that sets it, so the
 * fixture restores it after each test.
 */
#include "util/delay.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace xy;
using Clock = std::chrono::steady_clock;

namespace {

class DelayTest : public testing::Test {
protected:
    // A scale of 0.01 left behind would shrink a later Delay(37) to 0.37 ms and fail its lower
    // bound.
    void TearDown() override { SetTimeScale(1.0); }
};

TEST_F(DelayTest, ZeroAndNegativeReturnAtOnce) {
    const auto start = Clock::now();
    Delay(0);
    Delay(-5);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5));
}

TEST_F(DelayTest, NeverReturnsEarlyOnTheWindowThreadAndKeepsEventsRunning) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        Delay(37);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(37));
    }
    // Five waits of 37 ms have room for about 37 ticks of 5 ms, so more than five leaves slack for
    // a busy machine.
    EXPECT_GT(ticks, 5); // the event loop ran during the waits
}

TEST_F(DelayTest, NeverReturnsEarlyOnAWorker) {
    // Starts far above any expected wait, so the first measurement replaces it. It is read only
    // after join(), when the worker has finished writing.
    std::chrono::nanoseconds shortest = std::chrono::hours(1);
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            const auto start = Clock::now();
            Delay(23);
            shortest = std::min(shortest, Clock::now() - start);
        }
    });
    worker.join();
    EXPECT_GE(shortest, std::chrono::milliseconds(23));
}

TEST_F(DelayTest, TimeScaleShortensEveryPauseProportionally) {
    SetTimeScale(0.01);
    EXPECT_EQ(ScaledDuration(1255), std::chrono::nanoseconds(12'550'000));
    EXPECT_EQ(ScaledMs(30000), 300);
    // 10 ms at 0.01 would be 0.1 ms; it becomes 1, so a short period does not turn into no wait at
    // all.
    EXPECT_EQ(ScaledMs(10), 1);
    const auto start = Clock::now();
    Delay(1255);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::nanoseconds(12'550'000));
}

TEST_F(DelayTest, EndsWhenTheApplicationQuits) {
    // No other event loop runs here, so this timer can fire only from within Delay() below.
    QTimer::singleShot(10, [] { QCoreApplication::exit(0); });
    const auto start = Clock::now();
    Delay(60'000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));

    // Run and leave the application loop once, which resets its quit state for later tests.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(DelayTest, AStopEndsThePauseEarlyOnEitherThread) {
    // A worker (the automation loops) and the window thread alike.
    for (bool onWorker : {true, false}) {
        // A stop request cannot be withdrawn, so each pass needs a new source.
        std::stop_source stop;
        bool whole = true;
        const auto start = Clock::now();
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            stop.request_stop();
        });
        if (onWorker) {
            std::thread worker([&] { whole = Delay(60'000, stop.get_token()); });
            worker.join();
        } else {
            whole = Delay(60'000, stop.get_token());
        }
        stopper.join();
        EXPECT_FALSE(whole) << onWorker;
        // The stop comes after about 20 ms of a 60 s pause; ten seconds tells the two apart even
        // on a slow machine.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << onWorker;
        EXPECT_FALSE(Delay(0, stop.get_token())); // already stopped
    }
    const auto start = Clock::now();
    // A default token has no source and can never be stopped, so the pause runs its full length
    // and returns true.
    EXPECT_TRUE(Delay(15, std::stop_token{}));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(15));
}

// A period that a setting multiplies (a longest wait of 40,000 minutes) passes an int's range of
// milliseconds and is scaled whole.
TEST_F(DelayTest, ALongPeriodIsScaledWithoutOverflow) {
    using std::chrono::milliseconds;
    using std::chrono::minutes;
    EXPECT_EQ(ScaledMs(minutes(40000)), milliseconds(2'400'000'000LL));
    SetTimeScale(0.001);
    EXPECT_EQ(ScaledMs(minutes(40000)), milliseconds(2'400'000LL));
    // Scaling gives 0.001 ms, which is raised to 1. Zero stays zero, and a negative period becomes
    // zero instead of being raised.
    EXPECT_EQ(ScaledMs(milliseconds(1)), milliseconds(1));
    EXPECT_EQ(ScaledMs(milliseconds(0)), milliseconds(0));
    EXPECT_EQ(ScaledMs(milliseconds(-5)), milliseconds(0));
}

} // namespace
