// The continuations after a pause: never earlier than the pause of the game's clock, and never
// once their owner is gone.

#include "util/later.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace xy;

namespace {

class RunLaterTest : public testing::Test {
protected:
    void SetUp() override { SetTimeScale(0.1); }
    void TearDown() override { SetTimeScale(1.0); }
};

TEST_F(RunLaterTest, RunsOnceAfterThePauseOnTheScaledClock) {
    QObject owner;
    int runs = 0;
    QElapsedTimer since;
    since.start();
    qint64 ranAfter = -1;
    RunLater(300, &owner, [&] {
        ++runs;
        ranAfter = since.nsecsElapsed();
    });
    EXPECT_EQ(runs, 0) << "not before the handler has returned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
    EXPECT_GE(ranAfter, ScaledDuration(300).count());
    QTest::qWait(ScaledMs(300));
    EXPECT_EQ(runs, 1);
}

TEST_F(RunLaterTest, AContinuationDiesWithItsOwner) {
    auto owner = std::make_unique<QObject>();
    bool ran = false;
    RunLater(100, owner.get(), [&] { ran = true; });
    owner.reset();
    QTest::qWait(ScaledMs(300));
    EXPECT_FALSE(ran);
}

} // namespace
