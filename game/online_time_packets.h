#pragma once

#include "net/packet_sender.h"

namespace xy {

// Asks the zone server for the online time (command 0x00030033, empty payload); sent on every tick
// of the 30-second refresh timer.
void RequestOnlineTime(PacketSender& sender);

} // namespace xy
