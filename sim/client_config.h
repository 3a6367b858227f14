#pragma once

// The client's config.ini as the simulator hands it out: every service address pointing at the
// simulator's own ports.

#include "sim/sim_types.h"

#include <QString>

#include <cstdint>

namespace xy::sim {

// "000" + zone field + "111" + host + "222" + "08BE" + "333".
QString ZoneConnectionTextOf(int zoneNumber);

// The [services] section with every key of the client's settings.
QString ClientConfigText(const SimulatorOptions& options, const QString& webHostPort,
                         std::uint16_t zonePort);

} // namespace xy::sim
