// Work handed to a worker and its result handed back: to the thread of an object that still
// exists, to nobody once that object is gone, and never holding up the program's end.

#include "util/delay.h"
#include "util/off_thread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using namespace xy;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWait = 10000;

// Set when the last copy of the hand-back closure goes away, called or not.
struct Released {
    explicit Released(std::atomic<bool>& flag) : m_flag(flag) {}
    ~Released() { m_flag.store(true); }
    std::atomic<bool>& m_flag;
};

struct Receiver {
    std::atomic<QThread*> calledOn{nullptr};
    std::atomic<int> result{0};
};

// The result reaches a living object on the thread that object belongs to, whichever it is.
TEST(RunOffThread, HandsTheResultToTheContextsThread) {
    for (const bool ownThread : {false, true}) {
        SCOPED_TRACE(ownThread ? "context on a thread of its own" : "context on the main thread");
        QThread thread;
        auto context = std::make_unique<QObject>();
        if (ownThread) {
            thread.start();
            context->moveToThread(&thread);
        }
        Receiver receiver;
        QThread* workedOn = nullptr;
        ASSERT_TRUE(RunOffThread(
            context.get(),
            [&] {
                workedOn = QThread::currentThread();
                return 42;
            },
            [&](int result) {
                receiver.result.store(result);
                receiver.calledOn.store(QThread::currentThread());
            }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.calledOn.load() != nullptr; }, kWait));
        EXPECT_EQ(receiver.calledOn.load(), context->thread());
        EXPECT_EQ(receiver.result.load(), 42);
        EXPECT_NE(workedOn, context->thread());
        EXPECT_NE(workedOn, QThread::currentThread());
        if (ownThread) {
            QMetaObject::invokeMethod(context.release(), &QObject::deleteLater);
            thread.quit();
            thread.wait();
        }
    }
}

// An object destroyed while the work runs gets nothing: the hand-back is dropped without running.
TEST(RunOffThread, NothingRunsForAnObjectDestroyedMeanwhile) {
    auto context = std::make_unique<QObject>();
    std::latch release(1);
    std::atomic<bool> released{false};
    std::atomic<bool> called{false};
    ASSERT_TRUE(RunOffThread(
        context.get(),
        [&] {
            release.wait();
            return 1;
        },
        [&, guard = std::make_shared<Released>(released)](int) { called.store(true); }));
    context.reset();
    release.count_down();
    ASSERT_TRUE(QTest::qWaitFor([&] { return released.load(); }, kWait));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called.load());
}

// Many workers at once, each handing back to its own object: every result arrives exactly once.
TEST(RunOffThread, EveryResultArrivesOnceAndInFull) {
    constexpr int kWorkers = 16;
    QObject context;
    std::vector<int> got;
    for (int k = 0; k < kWorkers; ++k)
        ASSERT_TRUE(RunOffThread(
            &context, [k] { return std::vector<int>(100, k); },
            [&](std::vector<int> result) {
                ASSERT_EQ(result.size(), 100u);
                got.push_back(result.front());
            }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == kWorkers; }, kWait));
    std::sort(got.begin(), got.end());
    for (int k = 0; k < kWorkers; ++k)
        EXPECT_EQ(got[static_cast<std::size_t>(k)], k);
}

TEST(AwaitOffThread, ReturnsTheResultOfTheWork) {
    std::stop_source stop;
    const std::optional<int> result = AwaitOffThread<int>(stop.get_token(), [] { return 7; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 7);
}

// A stop ends the wait at once; the blocked work finishes later on its own, without effect.
TEST(AwaitOffThread, AStopEndsTheWaitWhileTheWorkIsStillBlocked) {
    std::stop_source stop;
    auto release = std::make_shared<std::latch>(1);
    std::atomic<bool> finished{false};
    std::optional<int> result = 0;
    std::atomic<bool> returned{false};
    QTimer::singleShot(20, [&] { stop.request_stop(); });
    const auto started = Clock::now();
    std::thread waiter([&] {
        result = AwaitOffThread<int>(stop.get_token(), [release, &finished] {
            release->wait();
            finished.store(true);
            return 1;
        });
        returned.store(true);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, kWait));
    waiter.join();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(finished.load());
    release->count_down();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, kWait));
}

// The program ends while a worker is blocked for a minute: the end does not wait for it, and its
// hand-back never runs.
TEST(RunOffThreadDeathTest, TheProgramsEndIsNotHeldUpByABlockedWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto started = Clock::now();
    EXPECT_EXIT(
        {
            SetTimeScale(1.0);
            QObject context;
            RunOffThread(
                &context,
                [] {
                    Delay(60'000);
                    return 0;
                },
                [](int) { std::_Exit(3); });
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            std::exit(QCoreApplication::exec());
        },
        testing::ExitedWithCode(0), "");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
}

} // namespace
