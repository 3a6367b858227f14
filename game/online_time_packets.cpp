/*
 * Sends one fixed request: a command header followed by sixteen zeros.
 */
#include "online_time_packets.h"

#include "net/command_codes.h"

namespace xy {

void RequestOnlineTime(PacketSender& sender) {
    sender.SendPacket(CommandHeader(Command::OnlineTime), "0000000000000000");
}

} // namespace xy
