// The heap's free blocks go back to the system once an hour of play, on the scaled clock.

#include "util/delay.h"
#include "util/heap_keeper.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(HeapKeeper, GivesTheFreeBlocksBackEveryHour) {
    xy::SetTimeScale(0.0002); // an hour in 0.72 s
    int givenBack = 0;
    {
        const xy::HeapKeeper keeper([&givenBack] { ++givenBack; });
        EXPECT_EQ(givenBack, 0) << "not at once: the run has just begun";
        EXPECT_TRUE(QTest::qWaitFor([&] { return givenBack >= 3; }, 30000));
    }
    const int atTheEnd = givenBack;
    QTest::qWait(static_cast<int>(xy::ScaledMs(2 * 60 * 60 * 1000)));
    EXPECT_EQ(givenBack, atTheEnd) << "nothing once the keeper is gone";
    xy::SetTimeScale(1.0);
}

} // namespace
