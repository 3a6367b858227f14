#pragma once

// Player and scene packets as the zone server sends them, written as packet text.

#include "net/packet_codec.h"
#include "util/gbk.h"
#include "util/text.h"

#include <cstdio>
#include <string_view>

namespace xy::test {

inline Text Hex8(unsigned value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// A frame from the zone server with this command and payload (hex text).
inline Text ZoneFrameText(unsigned command, std::string_view payloadHex) {
    return ConcatTexts("95270000", Hex8(command), "0001E240", "00000000",
                       Hex8(static_cast<unsigned>(payloadHex.size() / 2)), payloadHex);
}

inline Text GbkHex(std::string_view utf8) {
    return BytesToHex(GbkFromUtf8(utf8));
}

// A scene entered: the map at payload bytes 6–7 and again at 22–23.
inline Text SceneChangeText(unsigned mapNumber) {
    const Text map = Hex8(mapNumber).substr(4);
    return ZoneFrameText(0x00030004,
                         ConcatTexts("000001000000", map, Text(28, '0'), map, "000000000000"));
}

// Money at payload bytes 56–59, the nine layer ids from payload byte 62 on.
inline Text PlayerDetailsText(unsigned money, const unsigned (&layers)[9]) {
    Text payload = ConcatTexts("00000001", "0001E240", Text(96, '0'), Hex8(money), "0000");
    for (unsigned id : layers)
        payload += Hex8(id);
    payload += Text(20, '0');
    return ZoneFrameText(0x00030015, payload);
}

} // namespace xy::test
