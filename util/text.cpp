/*
 * Handles strings byte by byte, where a byte of 0x80 or above opens a two-byte character. FindText
 * walks the source by whole characters and lets MatchesAt confirm each candidate; TextBetween runs
 * it twice on markers whose quote tokens are already expanded. ConvertRadix goes through
 * ToHalfWidth and FoldAscii before it reads digits. The functions share nothing but constants, and
 * results are new strings, though ConvertRadix also rewrites its argument.
 */
#include "text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace xy {

namespace {

constexpr unsigned char kLeadByteMin = 0x80;

bool IsLeadByte(unsigned char c) {
    return c >= kLeadByteMin;
}

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

bool MatchesAt(std::string_view source, std::size_t at, std::string_view needle,
               bool caseSensitive) {
    // Needs at <= source.size(), which FindText's loop ensures; otherwise the unsigned subtraction
    // would wrap and let the comparison read past the end.
    if (needle.size() > source.size() - at)
        return false;
    if (caseSensitive)
        return std::memcmp(source.data() + at, needle.data(), needle.size()) == 0;
    // Only bytes that stand for ASCII characters fold; the trail byte of a two-byte character is
    // compared exactly even when its value happens to be a letter.
    bool trail = false;
    for (std::size_t k = 0; k < needle.size(); ++k) {
        const auto n = static_cast<unsigned char>(needle[k]);
        const auto s = static_cast<unsigned char>(source[at + k]);
        if (trail) {
            if (n != s)
                return false;
            trail = false;
        } else if (IsLeadByte(n)) {
            if (n != s)
                return false;
            trail = true;
        } else if (FoldAscii(n) != FoldAscii(s)) {
            return false;
        }
    }
    return true;
}

Text ReplaceQuoteToken(std::string_view marker) {
    static constexpr std::string_view kQuoteToken = "#\xD2\xFD\xBA\xC5"; // "#引号" in GBK
    Text result;
    result.reserve(marker.size());
    std::size_t i = 0;
    while (i < marker.size()) {
        // Five bytes shrink to one here, so the result never outgrows the reserved size.
        if (marker.substr(i, kQuoteToken.size()) == kQuoteToken) {
            result.push_back('"');
            i += kQuoteToken.size();
        } else {
            result.push_back(marker[i]);
            ++i;
        }
    }
    return result;
}

constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int DigitValue(unsigned char c, int radix) {
    const auto pos = kDigits.find(static_cast<char>(c));
    // A digit's index is its value: 'F' gives 15, valid in radix 16 but -1 in radix 10. Lower-case
    // letters are not in the table, so callers must upper-case first.
    if (pos == std::string_view::npos || static_cast<int>(pos) >= radix)
        return -1;
    return static_cast<int>(pos);
}

} // namespace

int TextLength(std::string_view text) {
    const auto nul = text.find('\0');
    const auto length = nul == std::string_view::npos ? text.size() : nul;
    // Clamped before the cast, so a huge text cannot turn into a negative length.
    return static_cast<int>(std::min<std::size_t>(length, std::numeric_limits<int>::max()));
}

int CompareTexts(std::string_view a, std::string_view b) {
    const auto common = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    const int diff = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (diff != 0)
        return diff < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int FindText(std::string_view source, std::string_view needle, int start, bool caseSensitive) {
    std::size_t i = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (i >= source.size())
        return 0;
    if (needle.empty())
        return 1;
    // Positions are returned as int, so a source too long for that counts as a miss.
    if (source.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    const auto first = static_cast<unsigned char>(needle.front());
    while (i < source.size()) {
        const auto c = static_cast<unsigned char>(source[i]);
        // Cheap test of the first byte before the full comparison; a lead byte is compared exactly
        // in either mode.
        const bool candidate =
            caseSensitive || IsLeadByte(first) ? c == first : FoldAscii(c) == FoldAscii(first);
        if (candidate && MatchesAt(source, i, needle, caseSensitive))
            return static_cast<int>(i) + 1;
        // In the bytes 0x81 0x41 the second is a trail byte, so a search for "A" must not stop on
        // it.
        i += IsLeadByte(c) ? 2 : 1;
    }
    return 0;
}

Text TextBetween(std::string_view source, std::string_view startMarker, std::string_view endMarker,
                 bool caseSensitive) {
    const Text start = ReplaceQuoteToken(startMarker);
    const Text end = ReplaceQuoteToken(endMarker);
    const int found = FindText(source, start, 1, caseSensitive);
    if (found == 0)
        return {};
    // The 1-based position just after the start marker, measured with its expanded length. In
    // "a[bc]d" with "[" and "]", found is 2, p is 3 and q is 5, so two bytes from index 2 give
    // "bc".
    const auto p = static_cast<std::size_t>(found) + start.size();
    if (p > source.size() + 1)
        return {};
    const int q = FindText(source, end, static_cast<int>(p), caseSensitive);
    // Adjacent markers give q == p and an empty result. So does an empty end marker, which
    // FindText reports at 1.
    if (q == 0 || static_cast<std::size_t>(q) <= p)
        return {};
    return Text(source.substr(p - 1, static_cast<std::size_t>(q) - p));
}

Text ToHalfWidth(std::string_view text) {
    Text result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end has no partner and is copied unchanged.
        if (!IsLeadByte(c) || i + 1 >= text.size()) {
            result.push_back(text[i]);
            continue;
        }
        const auto t = static_cast<unsigned char>(text[i + 1]);
        // The trail byte minus 0x80 is the ASCII code: A3 C1 becomes 0x41, 'A'.
        if (c == 0xA3 && t >= 0xA1 && t <= 0xFE)
            result.push_back(static_cast<char>(t - 0x80));
        else if (c == 0xA1 && t == 0xA1)
            result.push_back(' ');
        else
            result.append(text.substr(i, 2));
        ++i;
    }
    return result;
}

Text ConvertRadix(Text& number, int fromRadix, int toRadix) {
    if (fromRadix < 2 || fromRadix > 36 || toRadix < 2 || toRadix > 36)
        return {};

    Text normalised = ToHalfWidth(number);
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        const auto c = static_cast<unsigned char>(normalised[i]);
        if (IsLeadByte(c))
            ++i; // the trail byte of a two-byte character is left alone
        else
            normalised[i] = static_cast<char>(FoldAscii(c));
    }
    // Written back before the digits are checked, so number changes even when a bad digit makes
    // the result empty; a bad radix leaves it untouched.
    number = normalised;

    // Exact 64-bit arithmetic: the same result as the double-precision steps for every value
    // the game uses (below 2^32), and no undefined conversions for the ones beyond.
    const auto from = static_cast<std::uint64_t>(fromRadix);
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    bool overflow = false;
    for (const char ch : normalised) {
        const int digit = DigitValue(static_cast<unsigned char>(ch), fromRadix);
        if (digit < 0)
            return {};
        const auto d = static_cast<std::uint64_t>(digit);
        // Dividing the limit tests value * from + d without overflowing. The loop continues after
        // an overflow so that later bad digits are still caught.
        if (value > (kMax - d) / from)
            overflow = true;
        else
            value = value * from + d;
    }
    // The value is not needed here, so the digits come back as normalised, leading zeros included,
    // even beyond 64 bits.
    if (fromRadix == toRadix)
        return normalised;
    if (overflow)
        return {};

    Text result;
    // Remainders arrive lowest digit first: 26 in radix 16 gives "A1", reversed to "1A". The body
    // runs once even for zero, so zero and an empty number both give "0".
    do {
        result.push_back(
            kDigits[static_cast<std::size_t>(value % static_cast<std::uint64_t>(toRadix))]);
        value /= static_cast<std::uint64_t>(toRadix);
    } while (value > 0);
    std::reverse(result.begin(), result.end());
    return result;
}

Text PadWithZeros(std::string_view text, int width) {
    const int missing = width - TextLength(text);
    // Also covers a zero or negative width; "42" with width 5 has 3 missing and becomes "00042".
    if (missing <= 0)
        return Text(text);
    Text result(static_cast<std::size_t>(missing), '0');
    result.append(text);
    return result;
}

Text TextFromBytes(std::string_view bytes) {
    return Text(bytes.substr(0, static_cast<std::size_t>(TextLength(bytes))));
}

} // namespace xy
