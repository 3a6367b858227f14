#pragma once

// The server's messages about the player and the scene, read into records: the scene change, the
// player details, the online time and the wild monsters of the scene. Pure functions over the
// packet text; a field beyond the end of the text reads as the empty text.

#include "game/records.h"
#include "game/reference_data.h"
#include "util/text.h"

#include <array>
#include <string_view>

namespace xy {

// The answer to a change-scene request (command 0x00030004): a notice, or the map entered.
struct SceneChange {
    bool isNotice = false; // payload byte 2 is 0xFF
    Text notice;           // GBK, up to the first zero byte
    Text mapCode;          // 4 hexadecimal digits as in the packet
    Text mapNumber;        // decimal text
};

SceneChange ParseSceneChange(std::string_view packetText);

// The player details (command 0x00030015): the money and the picture ids of the avatar's layers.
struct PlayerDetails {
    Text money;                         // decimal text
    std::array<Text, 9> avatarLayerIds; // decimal texts, layer 1 first
};

PlayerDetails ParsePlayerDetails(std::string_view packetText);

// The seconds of an online-time reply: its last two bytes; 0 when they are not hexadecimal.
int ParseOnlineSeconds(std::string_view packetText);

// "H 小时 M 分" in GBK.
Text OnlineTimeText(int seconds);

// The wild monsters of the scene (command 0x000F0004); names from the reference data.
WildMonsterList ParseWildMonsterList(std::string_view packetText, const ReferenceData& reference);

// The text of a monster's slot in the wild battle window: number + "|" + name.
Text WildMonsterSlotText(const WildMonster& monster);

} // namespace xy
