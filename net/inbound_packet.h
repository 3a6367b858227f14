#pragma once

// What the zone connection hands on to the dispatcher: one packet's text, or a piece of the stream
// that could not be cut into packets.

#include "util/text.h"

#include <vector>

namespace xy {

struct InboundPacket {
    Text text;          // upper-case packet text
    bool framed = true; // false: input that could not be framed, routed by its first bytes
};

using InboundPackets = std::vector<InboundPacket>;

} // namespace xy
