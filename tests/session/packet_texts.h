#pragma once

// Server packets as the tests need them, written as packet text.

#include "net/packet_codec.h"
#include "util/text.h"

#include <QByteArray>

#include <string>
#include <string_view>

namespace xy::test {

inline constexpr std::string_view kPrefix = "0001E240"; // account 123456

// A frame of the given command, totalChars characters long (odd lengths included, which only a
// text-level test can produce): lead word 0, a payload length that counts the payload, then fill.
inline Text PacketOfLength(std::string_view command, std::size_t totalChars, char fill = '5') {
    Text text = ConcatTexts("95270000", command, kPrefix, "00000000");
    const std::size_t payloadChars = totalChars > 40 ? totalChars - 40 : 0;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t length = payloadChars / 2;
    Text lengthField(8, '0');
    for (int i = 7; i >= 0 && length > 0; --i, length >>= 4)
        lengthField[static_cast<std::size_t>(i)] = kDigits[length & 0xF];
    text += lengthField;
    text.resize(totalChars, fill);
    return text;
}

// A frame with the given body (lead word, payload length and payload as hex text).
inline Text PacketWithBody(std::string_view command, std::string_view body) {
    return ConcatTexts("95270000", command, kPrefix, body);
}

inline QByteArray WireBytes(std::string_view packetText) {
    const xy::Bytes bytes = HexToBytes(packetText);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace xy::test
