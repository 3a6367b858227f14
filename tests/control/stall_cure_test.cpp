// A client's own stalls: restart the loop, then a new connection, then an end, counted within
// half an hour, each cure giving the loop its allowance again.

#include "control/stall_cure.h"

#include <gtest/gtest.h>

using namespace xy::control;
using namespace Qt::StringLiterals;

namespace {

const QDateTime kStart = QDateTime::fromString(u"2027-01-04T12:00:00.000Z"_s, Qt::ISODateWithMs);

// A wild loop that began at kStart and never advanced.
Status Wedged() {
    Status status;
    status.phase = u"logged-in"_s;
    status.loop = u"wild"_s;
    status.loopSince = kStart;
    return status;
}

TEST(StallCounter, RestartsThenReconnectsThenEnds) {
    StallCounter counter;
    const Status wedged = Wedged();
    struct Step {
        int atMinute;
        StallCure cure;
    };
    // Each stall is found once the loop has been quiet six minutes since the last cure.
    for (const Step& step :
         {Step{5, StallCure::None}, Step{7, StallCure::RestartLoop}, Step{10, StallCure::None},
          Step{13, StallCure::None}, Step{14, StallCure::Reconnect}, Step{20, StallCure::None},
          Step{21, StallCure::End}}) {
        EXPECT_EQ(counter.Look(wedged, kStart.addSecs(step.atMinute * 60)), step.cure)
            << "minute " << step.atMinute;
    }
    EXPECT_EQ(counter.LastVerdict().health, Health::Stalled);
    EXPECT_EQ(counter.RecentStalls(), 3);
}

TEST(StallCounter, StallsOlderThanHalfAnHourAreForgotten) {
    StallCounter counter;
    const Status wedged = Wedged();
    EXPECT_EQ(counter.Look(wedged, kStart.addSecs(7 * 60)), StallCure::RestartLoop);
    EXPECT_EQ(counter.Look(wedged, kStart.addSecs(14 * 60)), StallCure::Reconnect);
    // Both before the window of the next: a first stall again.
    EXPECT_EQ(counter.Look(wedged, kStart.addSecs(50 * 60)), StallCure::RestartLoop);
}

TEST(StallCounter, APlayingOrToldClientIsLeftAlone) {
    StallCounter counter;
    Status playing = Wedged();
    playing.lastProgress = kStart.addSecs(3600 - 30);
    EXPECT_EQ(counter.Look(playing, kStart.addSecs(3600)), StallCure::None);
    Status stopped = Wedged();
    stopped.loop = u"none"_s;
    EXPECT_EQ(counter.Look(stopped, kStart.addSecs(3600)), StallCure::None);
    Status waiting = Wedged();
    waiting.phase = u"waiting-for-game"_s;
    EXPECT_EQ(counter.Look(waiting, kStart.addSecs(3600)), StallCure::None);
    EXPECT_EQ(counter.RecentStalls(), 0);
}

} // namespace
