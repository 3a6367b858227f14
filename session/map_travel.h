#pragma once

// The change-scene request that moves the character to another map, from the map window and from
// the automation loops' workers.

#include "game/run_context.h"
#include "session/status_log.h"

namespace xy {

// Sends the change-scene request to the map whose decimal id is given, unless the character
// already stands there ("您正在当前地图哟" in the log) or the current map is not known yet (before
// the login reply: nothing is sent, a log line says why). Returns the destination as the request
// carries it: the id in hexadecimal, padded to 4 digits; the id unchanged when it is the current
// map. Safe from any thread.
Text TravelToMap(RunContext& ctx, StatusLog& log, const Text& mapId);

} // namespace xy
