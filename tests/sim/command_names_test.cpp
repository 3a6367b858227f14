// Every command code that travels between the client and the server has a readable name in the
// client's one list of command codes, so that no packet log line reads "Unknown" for a real
// packet.

#include "net/command_codes.h"
#include "net/packet_line.h"
#include "sim/packets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(CommandNames, EveryCommandCodeHasAName) {
    using namespace xy::sim;
    const std::vector<std::uint32_t> codes = {
        kCarrier,         kZoneLogin,        kChangeScene,     kPlayerDetails,
        kCreditStart,     kOnlineTime,       kCreditEnd,       kBattleRequest,
        kBattleFollowUp,  kBattleAction,     kBattleOver,      kTurn,
        kBeforeTakeAlong, kMakeFirst,        kSkillCandidates, kReplaceSkill,
        kPreBattlePerPet, kStoredPetDetails, kTakeAlong,       kStorePet,
        kReleasePet,      kPreBattleAll,     kWarehouseList,   kPetBagList,
        kWildMonsters,
        0x000B0512, // follows a warehouse list in the same read
    };
    for (const std::uint32_t code : codes) {
        EXPECT_FALSE(xy::CommandName(code).empty()) << std::hex << code;
        EXPECT_NE(xy::PacketCommandName(code), "Unknown") << std::hex << code;
    }
    EXPECT_EQ(xy::PacketCommandName(0x000B0512), "WarehouseListEnd");
    EXPECT_EQ(xy::PacketCommandName(0x7FFF0000), "Unknown");
}

} // namespace
