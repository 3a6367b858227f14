#pragma once

// Requests about the pets that several windows and loops send.

#include "net/packet_sender.h"

namespace xy {

// Asks for the pet bag list (command 0x000B0069, four zero payload bytes).
void RequestPetBag(PacketSender& sender);

} // namespace xy
