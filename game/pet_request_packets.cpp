/*
 * Sends one fixed packet; the sender is all a caller supplies.
 */
#include "pet_request_packets.h"

#include "net/command_codes.h"

namespace xy {

void RequestPetBag(PacketSender& sender) {
    sender.SendPacket(CommandHeader(Command::PetBagList), "000000000000000400000000");
}

} // namespace xy
