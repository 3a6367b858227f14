#pragma once

// Secrets in packet text are masked before a packet reaches a log: every character of a secret
// becomes kMaskCharacter, so a masked field keeps its length and a reader can still count
// positions. Header-only: the simulator masks its hex log with the same rules.

#include "net/command_codes.h"
#include "net/packet_line.h"

#include <array>
#include <string>
#include <string_view>

namespace xy {

inline constexpr char kMaskCharacter = '*';

namespace packet_masking_detail {

inline std::string AsciiHex(std::string_view ascii) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(ascii.size() * 2);
    for (const char c : ascii) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

inline bool IsUpperHex(std::string_view text, std::size_t pos, std::size_t count) {
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Whether the byte at character offset i (two upper-case digits) ends an ASCII value: a
// separator, a quote, white space or a control character.
inline bool EndsValue(std::string_view hex, std::size_t i) {
    static constexpr std::array<std::string_view, 8> kEnds = {"26", "3B", "20", "0D",
                                                              "0A", "22", "27", "2C"};
    const std::string_view byte = hex.substr(i, 2);
    if (byte[0] < '2' || byte[0] > '7' || (byte[0] == '7' && byte[1] == 'F'))
        return true; // not printable ASCII
    for (const std::string_view end : kEnds)
        if (byte == end)
            return true;
    return false;
}

} // namespace packet_masking_detail

inline void MaskRange(std::string& packetText, std::size_t pos, std::size_t count) {
    if (pos >= packetText.size())
        return;
    const std::size_t end = pos + count < packetText.size() ? pos + count : packetText.size();
    for (std::size_t i = pos; i < end; ++i)
        packetText[i] = kMaskCharacter;
}

// The zone login packet carries the session prefix at characters 17-24 and, after the two-byte
// zone login field at 41-44, the login key to the end. The server's reply has the same code and
// no secret.
inline void MaskZoneLoginFields(std::string& packetText, PacketDirection direction) {
    if (direction == PacketDirection::ToServer &&
        PacketCommand(packetText) == static_cast<std::uint32_t>(Command::ZoneLogin)) {
        MaskRange(packetText, 16, 8);
        MaskRange(packetText, 44, packetText.size());
    }
}

// Every occurrence of the secret's packet text that starts on a byte boundary.
inline void MaskOccurrences(std::string& packetText, std::string_view secretHex) {
    if (secretHex.size() < 2)
        return;
    std::size_t pos = packetText.find(secretHex);
    while (pos != std::string::npos) {
        if (pos % 2 == 0) {
            MaskRange(packetText, pos, secretHex.size());
            pos += secretHex.size();
        } else {
            ++pos;
        }
        pos = packetText.find(secretHex, pos);
    }
}

// The same for a secret that travels as ASCII text in a body.
inline void MaskAsciiOccurrences(std::string& packetText, std::string_view secret) {
    if (!secret.empty())
        MaskOccurrences(packetText, packet_masking_detail::AsciiHex(secret));
}

// Values that are secret wherever they travel as ASCII: the award query's key, sign-in cookies
// (their whole header line) and the session keys they hold. The value after each marker is masked
// up to the next separator.
inline void MaskSecretValues(std::string& packetText) {
    using namespace packet_masking_detail;
    struct Marker {
        std::string hex;
        bool wholeLine; // a cookie header: everything up to the end of its line
    };
    static const std::array<Marker, 6> kMarkers = {
        Marker{AsciiHex("angel_key="), false}, Marker{AsciiHex("skey="), false},
        Marker{AsciiHex("p_uin_key="), false}, Marker{AsciiHex("Cookie:"), true},
        Marker{AsciiHex("cookie:"), true},     Marker{AsciiHex("COOKIE:"), true}};
    for (const Marker& marker : kMarkers) {
        std::size_t pos = packetText.find(marker.hex);
        while (pos != std::string::npos) {
            if (pos % 2 != 0) {
                pos = packetText.find(marker.hex, pos + 1);
                continue;
            }
            std::size_t i = pos + marker.hex.size();
            while (i + 1 < packetText.size() && IsUpperHex(packetText, i, 2)) {
                const std::string_view byte = std::string_view(packetText).substr(i, 2);
                const bool ends = marker.wholeLine ? (byte == "0D" || byte == "0A" || byte == "00")
                                                   : EndsValue(packetText, i);
                if (ends)
                    break;
                packetText[i] = kMaskCharacter;
                packetText[i + 1] = kMaskCharacter;
                i += 2;
            }
            pos = packetText.find(marker.hex, i);
        }
    }
}

} // namespace xy
