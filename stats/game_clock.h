#pragma once

// The time the statistics stamp their rows with: the wall clock at the program's start, then
// advancing with the game's clock, so that a test that runs the clock faster sees hours pass.

#include <cstdint>

namespace xy::stats {

// Milliseconds since the epoch on the game's clock.
std::int64_t GameClockMs();

} // namespace xy::stats
