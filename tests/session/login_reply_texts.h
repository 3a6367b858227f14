#pragma once

// Login replies as the zone server sends them, written as packet text: title number at character
// 53, map code at 57, nickname (14 GBK bytes, zero-filled) at 73, VIP digit at 244.

#include "net/packet_codec.h"
#include "util/gbk.h"
#include "util/text.h"

#include <string>
#include <string_view>

namespace xy::test {

inline Text Hex4(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Text text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// nicknameGbk is cut or zero-filled to 14 bytes.
inline Text LoginReplyText(std::string_view nicknameGbk, char vipDigit, unsigned titleNumber,
                           unsigned mapNumber) {
    Text text(260, '0');
    text.replace(0, 16, "9527000000030001");
    text.replace(16, 8, "0001E240");
    text.replace(32, 8, "0000006E"); // 110 payload bytes
    text.replace(52, 4, Hex4(titleNumber));
    text.replace(56, 4, Hex4(mapNumber));
    Text nickname(nicknameGbk.substr(0, 14));
    nickname.resize(14, '\0');
    text.replace(72, 28, BytesToHex(nickname));
    text[243] = vipDigit;
    return text;
}

// A login reply that carries notices (their GBK bytes as hex text) in its payload.
inline Text LoginNoticeText(std::string_view noticesHex) {
    Text text = ConcatTexts("9527000000030001", "0001E240", "00000000", "00000030",
                            "00000000000000000000000000000000", noticesHex);
    text.resize(std::max<std::size_t>(text.size(), 260), '0');
    return text;
}

inline constexpr std::string_view kTooFrequentHex = "C4E3B5C4B5C7C2BCB4CECAFDCCABB9FDC6B5B7B1";
inline constexpr std::string_view kRoomFullHex = "B7BFBCE4D2D1C2FA"; // 房间已满
inline constexpr std::string_view kServerMissingHex = "B7FECEF1C6F7B2BBB4E6D4DA";

} // namespace xy::test
