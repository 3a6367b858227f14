#pragma once

// The world the simulator starts with: the world file's (or the built-in demo world) with the
// options' changes applied. Every account starts with a copy of it.

#include "sim/sim_types.h"

namespace xy::sim {

// On a file that cannot be read or parsed, error says why and the demo world is used.
World InitialWorld(const SimulatorOptions& options, QString* error);

} // namespace xy::sim
