/*
 * Converts between raw bytes and packet text through two tables built at compile time, and cuts
 * single fields out of packet text. Both directions size their result first and then fill it by
 * index, so each output position depends only on its own input. None of the functions reports an
 * error: malformed digits and fields out of range give zeros or empty text.
 */
#include "packet_codec.h"

#include <array>

namespace xy {

namespace {

// Indexed by character code from "\0" to "f"; any other character counts as 0 without a lookup.
constexpr std::size_t kHexTableSize = 103;

constexpr std::array<unsigned char, kHexTableSize> MakeHexTable() {
    std::array<unsigned char, kHexTableSize> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 10);
    return table;
}

constexpr auto kHexTable = MakeHexTable();

inline unsigned Nibble(char c) {
    // Where char is signed, a character above 0x7F would be negative; as unsigned it fails the
    // bound check instead of indexing before the table.
    const auto index = static_cast<unsigned char>(c);
    return index < kHexTableSize ? kHexTable[index] : 0u;
}

// Byte b has its two digits at 2b and 2b + 1: 0x95 is 149, so entries 298 and 299 hold '9' and
// '5'.
constexpr std::array<char, 512> MakeByteTable() {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> table{};
    for (int b = 0; b < 256; ++b) {
        table[static_cast<std::size_t>(2 * b)] = digits[b >> 4];
        table[static_cast<std::size_t>(2 * b + 1)] = digits[b & 0xF];
    }
    return table;
}

constexpr auto kByteTable = MakeByteTable();

} // namespace

Bytes HexToBytes(std::string_view packetText) {
    const std::size_t n = packetText.size() / 2;
    Bytes bytes(n, '\0');
    const char* in = packetText.data();
    char* out = bytes.data();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((Nibble(in[2 * i]) << 4) | Nibble(in[2 * i + 1]));
    return bytes;
}

Text BytesToHex(std::string_view bytes) {
    Text text(bytes.size() * 2, '\0');
    char* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = kByteTable[2 * b];
        out[2 * i + 1] = kByteTable[2 * b + 1];
    }
    return text;
}

Text TextField(std::string_view text, int pos, int count) {
    // Checked before the casts: position 0 would wrap to a huge offset, and a negative count would
    // take the whole rest.
    if (pos < 1 || count <= 0)
        return {};
    const auto start = static_cast<std::size_t>(pos) - 1;
    if (start >= text.size())
        return {};
    return Text(text.substr(start, static_cast<std::size_t>(count)));
}

} // namespace xy
