/*
 * Converts command codes to upper-case hexadecimal text for packet headers and matches received
 * text against them by the last five digits.
 */
#include "command_codes.h"

namespace xy {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

Text HexDigits(std::uint32_t value, int digits) {
    Text text(static_cast<std::size_t>(digits), '0');
    // Fills from the right, lowest four bits first; unused places keep their zero, and digits
    // beyond the width are dropped.
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

} // namespace

Text CommandHeader(Command command) {
    return ConcatTexts("95270000", HexDigits(static_cast<std::uint32_t>(command), 8));
}

Text CommandTail(Command command) {
    return HexDigits(static_cast<std::uint32_t>(command) & 0xFFFFF, 5);
}

std::string_view CommandTailOf(std::string_view packetText) {
    constexpr std::size_t kStart = 11; // character 12
    // substr() throws when the start lies past the end, so short texts leave here.
    if (packetText.size() <= kStart)
        return {};
    return packetText.substr(kStart, 5);
}

bool HasCommand(std::string_view packetText, Command command) {
    const std::string_view tail = CommandTailOf(packetText);
    if (tail.size() != 5)
        return false;
    std::uint32_t value = static_cast<std::uint32_t>(command);
    // Compares from the last digit back without building a text: 0x000B0069 expects 9, 6, 0, 0, B.
    // Lower-case letters do not match.
    for (int i = 4; i >= 0; --i) {
        if (tail[static_cast<std::size_t>(i)] != kDigits[value & 0xF])
            return false;
        value >>= 4;
    }
    return true;
}

} // namespace xy
