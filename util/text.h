#pragma once

// Text primitives shared by every parser of the client.
//
// A Text is a string of GBK bytes: an ASCII character is one byte, a Chinese character two bytes
// whose first byte is 0x80 or above. Lengths and positions count bytes; positions start at 1.
// An absent text is the empty text. A miss (missing marker, bad digit, bad radix) yields the empty
// text, never an error.

#include <cstdint>
#include <string>
#include <string_view>

namespace xy {

using Text = std::string;
using Bytes = std::string;

// Number of bytes before the first NUL byte.
int TextLength(std::string_view text);

template <typename... Parts> Text ConcatTexts(const Parts&... parts) {
    Text result;
    result.reserve((std::string_view(parts).size() + ... + 0));
    (result.append(std::string_view(parts)), ...);
    return result;
}

// -1, 0 or 1: unsigned byte comparison, the shorter text being smaller on a common prefix.
int CompareTexts(std::string_view a, std::string_view b);

// 1-based position of the first occurrence of needle at or after start, or 0 when there is none.
// A match only ever begins on a character boundary: a byte of 0x80 or above is stepped over
// together with the byte after it. Without caseSensitive, ASCII letters match either case.
// An empty needle is found at position 1 while any text remains to be searched.
int FindText(std::string_view source, std::string_view needle, int start, bool caseSensitive);

// What lies between the first start marker and the next end marker after it; "#引号" in a marker
// stands for a double quote. Only the first start marker counts.
Text TextBetween(std::string_view source, std::string_view startMarker, std::string_view endMarker,
                 bool caseSensitive = false);

// The same non-negative integer in another radix (2 to 36), upper-case, without leading zeros.
// The normalised input (full-width to half-width, ASCII letters upper-cased) is written back into
// number. Values beyond 64 bits convert to the empty text.
Text ConvertRadix(Text& number, int fromRadix, int toRadix);

// The text with "0" put in front until it is width bytes long; never cut.
Text PadWithZeros(std::string_view text, int width);

// Full-width GBK characters (A3A1..A3FE and the ideographic space A1A1) to their ASCII forms.
Text ToHalfWidth(std::string_view text);

// The text up to its first NUL byte: how bytes from the network or a file become text.
Text TextFromBytes(std::string_view bytes);

} // namespace xy
