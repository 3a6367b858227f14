#pragma once

// The game client's zone login against the simulator, without the web sign-in: the simulator's
// own plain client signs in and fetches the zone login key, and a fresh run's context gets the
// values that the web zone login would have set for the test account.

#include "game/reference_data.h"
#include "game/run_context.h"
#include "net/packet_codec.h"
#include "net/zone_connection.h"
#include "tests/sim/sim_test_support.h"

#include <optional>

namespace xy::test {

// Loads the built-in reference data and the test account's session values into ctx. Returns the
// settings that connect to the simulator's zone, or nothing when the simulator gave no key.
inline std::optional<ZoneSettings> PrepareSimulatorLogin(RunContext& ctx,
                                                         sim::Simulator& simulator) {
    const QByteArray key = sim::test::ZoneLoginKey(simulator, sim::test::SignIn(simulator));
    if (key.isEmpty())
        return std::nullopt;
    ctx.reference.LoadReferenceData(ReferenceText());
    ctx.session.Replace({.loginKey = BytesToHex(key.toStdString()),
                         .accountNumber = "123456",
                         .sessionPrefix = "0001E240",
                         .awardQueryTail = {}});
    ZoneSettings settings;
    settings.zoneHost = "127.0.0.1";
    settings.zoneDomain = simulator.Options().zoneDomain.toStdString();
    settings.zonePort = simulator.ZonePort();
    return settings;
}

} // namespace xy::test
