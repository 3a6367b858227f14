/*
 * Cuts fields out of the hexadecimal packet text at fixed character positions, counted from 1, and
 * hands numbers on as decimal text. The functions share no state: each result comes from the
 * arguments alone. A monster's name is looked up last, because its key is the number derived from
 * the code.
 */
#include "profile_packets.h"

#include "net/packet_codec.h"
#include "util/gbk.h"

#include <limits>
#include <string>

namespace xy {

namespace {

// The GBK bytes of 施法成功: a scene entered by a spell carries its map further on.
constexpr std::string_view kSpellCast = "CAA9B7A8B3C9B9A6";

Text HexToDecimal(Text hex) {
    return ConvertRadix(hex, 16, 10);
}

} // namespace

SceneChange ParseSceneChange(std::string_view packetText) {
    SceneChange scene;
    // The marker is tested first: with it, everything from character 53 on is the message and the
    // map fields stay empty.
    if (TextField(packetText, 45, 2) == "FF") {
        scene.isNotice = true;
        scene.notice =
            TextFromBytes(HexToBytes(TextField(packetText, 53, std::numeric_limits<int>::max())));
        return scene;
    }
    // With the spell text present, the code starts at character 85, 32 digits (16 bytes) later
    // than otherwise.
    const bool spellCast = packetText.find(kSpellCast) != std::string_view::npos;
    scene.mapCode = TextField(packetText, spellCast ? 85 : 53, 4);
    scene.mapNumber = HexToDecimal(scene.mapCode);
    return scene;
}

PlayerDetails ParsePlayerDetails(std::string_view packetText) {
    PlayerDetails details;
    // The low 28 bits of each 32-bit value: the first hexadecimal digit is left out.
    details.money = HexToDecimal(TextField(packetText, 154, 7));
    // Values are 8 characters apart: layer 1 is read from character 166, layer 9 from 230.
    for (int k = 1; k <= 9; ++k)
        details.avatarLayerIds[static_cast<std::size_t>(k - 1)] =
            HexToDecimal(TextField(packetText, 158 + 8 * k, 7));
    return details;
}

int ParseOnlineSeconds(std::string_view packetText) {
    // The length test keeps the subtraction from wrapping around on a short text. A text ending in
    // 0E10 gives 3600.
    const std::string_view last =
        packetText.size() > 4 ? packetText.substr(packetText.size() - 4) : packetText;
    Text hex(last);
    const Text decimal = ConvertRadix(hex, 16, 10);
    // Four hexadecimal digits always fit.
    return decimal.empty() ? 0 : std::stoi(decimal);
}

Text OnlineTimeText(int seconds) {
    // Leftover seconds are dropped: 3725 gives 1 hour and 2 minutes.
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    return ConcatTexts(std::to_string(hours), GBK(" 小时 "), std::to_string(minutes), GBK(" 分"));
}

WildMonsterList ParseWildMonsterList(std::string_view packetText, const ReferenceData& reference) {
    const Text countDigit = TextField(packetText, 48, 1);
    // A digit "A" to "F" counts as no monster.
    const int count = countDigit.size() == 1 && countDigit[0] >= '0' && countDigit[0] <= '9'
                          ? countDigit[0] - '0'
                          : 0;
    // The list gets its full length here, so a text that ends early still yields count entries.
    WildMonsterList monsters(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        WildMonster& monster = monsters[static_cast<std::size_t>(k - 1)];
        // Entries are 14 characters apart: 53, 67, 81 and so on.
        monster.code = TextField(packetText, 39 + 14 * k, 4);
        const Text number = HexToDecimal(monster.code);
        monster.number = number.empty() ? number : PadWithZeros(number, 3);
        monster.name = reference.PetName(monster.number);
    }
    return monsters;
}

Text WildMonsterSlotText(const WildMonster& monster) {
    return ConcatTexts(monster.number, "|", monster.name);
}

} // namespace xy
