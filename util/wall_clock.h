#pragma once

// The time of day as the loops' stop conditions and the plan read it. It is the real clock,
// unless a test lets it run from a chosen moment at the speed of the time scale (Delay's clock):
// with a scale of 0.001 a day of the plan passes in under a minute and a half.

#include <QDateTime>

namespace xy {

// Now, in local time; any thread.
QDateTime WallClockNow();

// From now on the clock reads start plus the real time since this call divided by the time
// scale of that moment (tests).
void RunWallClockFrom(const QDateTime& start);
// Back to the real clock.
void UseRealWallClock();

} // namespace xy
