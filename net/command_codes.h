#pragma once

// Every command code the client sends or recognises, in one list: the dispatcher's code tests, the
// headers of the builders and the readable names of the debug packet log all come from it, so a
// code is written down exactly once.

#include "util/text.h"

#include <cstdint>
#include <string_view>

namespace xy {

// X(name, code)
#define XY_COMMAND_CODES(X)                                                                        \
    X(CarriedPacket, 0x00010002)                                                                   \
    X(ZoneLogin, 0x00030001)                                                                       \
    X(ChangeScene, 0x00030004)                                                                     \
    X(PlayerDetails, 0x00030015)                                                                   \
    X(CreditStart, 0x00030025)                                                                     \
    X(OnlineTime, 0x00030033)                                                                      \
    X(CreditEnd, 0x0003008D)                                                                       \
    X(BattleRequest, 0x000B0001)                                                                   \
    X(BattleFollowUp, 0x000B0002)                                                                  \
    X(BattleAction, 0x000B0003)                                                                    \
    X(BattleOver, 0x000B0004)                                                                      \
    X(BattleTurn, 0x000B0006)                                                                      \
    X(BeforeTakeAlong, 0x000B000A)                                                                 \
    X(MakeFirst, 0x000B000C)                                                                       \
    X(SkillCandidates, 0x000B000D)                                                                 \
    X(ReplaceSkill, 0x000B000E)                                                                    \
    X(PreBattlePerPet, 0x000B000F)                                                                 \
    X(StoredPetDetails, 0x000B0012)                                                                \
    X(TakeAlong, 0x000B0013)                                                                       \
    X(StorePet, 0x000B0014)                                                                        \
    X(ReleasePet, 0x000B0015)                                                                      \
    X(PreBattleAll, 0x000B0018)                                                                    \
    X(WarehouseList, 0x000B0067)                                                                   \
    X(WarehouseListEnd, 0x000B0512)                                                                \
    X(PetBagList, 0x000B0069)                                                                      \
    X(WildMonsters, 0x000F0004)

enum class Command : std::uint32_t {
#define XY_COMMAND_ENUM(name, code) name = code,
    XY_COMMAND_CODES(XY_COMMAND_ENUM)
#undef XY_COMMAND_ENUM
};

// The readable name ("PetBagList"), or "" for a code that is not in the list. Inline, so that the
// simulator's log names commands from the same list without linking the client's network code.
constexpr std::string_view CommandName(std::uint32_t code) {
    switch (code) {
#define XY_COMMAND_CASE(name, code)                                                                \
    case code:                                                                                     \
        return #name;
        XY_COMMAND_CODES(XY_COMMAND_CASE)
#undef XY_COMMAND_CASE
    default:
        return {};
    }
}

// "9527" + zero word + the code as 8 upper-case hexadecimal digits: the header text of a packet.
Text CommandHeader(Command command);

// The last five hexadecimal digits of the code, as the dispatcher compares them with characters
// 12-16 of a chunk ("B0069" for PetBagList).
Text CommandTail(Command command);

// Characters 12-16 of a packet text; shorter when the text ends before character 16.
std::string_view CommandTailOf(std::string_view packetText);

// Whether characters 12-16 of the packet text are the command's tail; a text that ends before
// character 16 has no command.
bool HasCommand(std::string_view packetText, Command command);

} // namespace xy
