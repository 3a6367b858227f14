#pragma once

// Packet text is a game packet as upper-case hexadecimal text, two characters a byte, high nibble
// first. The client builds and reads packets as text; bytes exist only at the socket.

#include "util/text.h"

#include <string_view>

namespace xy {

// Two characters a byte; "0"-"9", "A"-"F" and "a"-"f" are digits, every other character counts 0;
// an odd last character is ignored.
Bytes HexToBytes(std::string_view packetText);

// Every byte as two upper-case hexadecimal characters.
Text BytesToHex(std::string_view bytes);

// Frame fields, as 1-based character positions in packet text.
namespace frame {
inline constexpr int kMagicPos = 1;          // "9527"
inline constexpr int kCommandPos = 9;        // 8 characters
inline constexpr int kSessionPos = 17;       // 8 characters
inline constexpr int kLeadWordPos = 25;      // 8 characters
inline constexpr int kPayloadLengthPos = 33; // 8 characters
inline constexpr int kPayloadPos = 41;
} // namespace frame

// The count characters from 1-based position pos; whatever part lies beyond the end is absent.
Text TextField(std::string_view text, int pos, int count);

} // namespace xy
