#pragma once

// One packet as one readable line, written alike by the client's packet log and the simulator's
// hex log, so that the two logs of one session can be laid side by side:
//
//   20:31:05.123 C->S 000B0069 PetBagList           24 95270000000B0069…  | 请求失败！
//
// time of day (milliseconds), direction on the wire, command code and name, length in bytes, the
// whole packet as hexadecimal text and, when the body holds GBK text, that text. Header-only: the
// simulator uses it without linking the client's network code.

#include "net/command_codes.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace xy {

enum class PacketDirection { ToServer, ToClient };

struct PacketLineFields {
    std::int64_t timeMs = 0; // milliseconds since the epoch, shown as the local time of day
    PacketDirection direction = PacketDirection::ToServer;
    std::uint32_t command = 0;
    std::size_t length = 0;     // bytes
    std::string_view hex;       // the packet text, secrets already masked
    std::string_view text = {}; // UTF-8 of the body's GBK text; empty when it holds none
};

namespace packet_line_detail {

inline int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte at character offset i of packet text; -1 when either digit is masked or no digit.
inline int ByteAt(std::string_view hex, std::size_t i) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

inline void AppendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

} // namespace packet_line_detail

// Whether packet text starts a packet ("9527" and a header), rather than being the gateway preface
// or the rest of a long packet that a read before began.
inline bool IsPacketStart(std::string_view packetText) {
    return packetText.size() >= 16 && packetText.substr(0, 4) == "9527";
}

// Characters 9-16 of packet text read as hexadecimal; 0 for text that starts no packet.
inline std::uint32_t PacketCommand(std::string_view packetText) {
    if (!IsPacketStart(packetText))
        return 0;
    std::uint32_t code = 0;
    for (std::size_t i = 8; i < 16; ++i) {
        const int digit = packet_line_detail::HexValue(packetText[i]);
        code = code * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
    }
    return code;
}

// The name from the one list of command codes; "Unknown" for a code that is not in it.
inline std::string_view PacketCommandName(std::uint32_t code) {
    const std::string_view name = CommandName(code);
    return name.empty() ? std::string_view("Unknown") : name;
}

// The command's name, or what bytes that start no packet are.
inline std::string_view PacketName(std::string_view packetText) {
    if (IsPacketStart(packetText))
        return PacketCommandName(PacketCommand(packetText));
    // "tgw_" opens the gateway preface.
    return packetText.substr(0, 8) == "7467775F" ? "GatewayPreface" : "Continuation";
}

// "C->S" from the client to the server, "S->C" back: the same mark in both logs.
inline std::string_view DirectionMark(PacketDirection direction) {
    return direction == PacketDirection::ToServer ? "C->S" : "S->C";
}

// "HH:MM:SS.mmm" in local time.
inline std::string FormatTimeOfDay(std::int64_t msSinceEpoch) {
    const std::time_t seconds = static_cast<std::time_t>(msSinceEpoch / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::string out;
    out.reserve(12);
    packet_line_detail::AppendPadded(out, local.tm_hour, 2);
    out += ':';
    packet_line_detail::AppendPadded(out, local.tm_min, 2);
    out += ':';
    packet_line_detail::AppendPadded(out, local.tm_sec, 2);
    out += '.';
    packet_line_detail::AppendPadded(out, msSinceEpoch % 1000, 3);
    return out;
}

inline std::string FormatPacketLine(const PacketLineFields& fields) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(48 + fields.hex.size() + fields.text.size());
    line += FormatTimeOfDay(fields.timeMs);
    line += ' ';
    line += DirectionMark(fields.direction);
    line += ' ';
    if (IsPacketStart(fields.hex)) {
        for (int shift = 28; shift >= 0; shift -= 4)
            line += kDigits[(fields.command >> shift) & 0xF];
    } else {
        line += "--------";
    }
    line += ' ';
    const std::string_view name = PacketName(fields.hex);
    line += name;
    if (name.size() < 16)
        line.append(16 - name.size(), ' ');
    line += ' ';
    const std::string length = std::to_string(fields.length);
    if (length.size() < 6)
        line.append(6 - length.size(), ' ');
    line += length;
    line += ' ';
    line += fields.hex;
    if (!fields.text.empty()) {
        line += "  | ";
        line += fields.text;
    }
    return line;
}

// The GBK text in the body (after the 20-byte header) of packet text: runs of at least two
// Chinese characters (double-byte GB2312 codes), with printable ASCII between them; a masked or
// broken byte ends a run. The runs' GBK bytes, joined by a space; empty when there are none.
inline std::string GbkTextOfPacket(std::string_view packetText) {
    using packet_line_detail::ByteAt;
    constexpr std::size_t kBodyStart = 40;
    std::string result;
    std::string run;
    int wide = 0;
    auto endRun = [&] {
        while (!run.empty() && run.back() == ' ')
            run.pop_back();
        if (wide >= 2) {
            if (!result.empty())
                result += ' ';
            result += run;
        }
        run.clear();
        wide = 0;
    };
    std::size_t i = kBodyStart;
    while (i + 1 < packetText.size()) {
        const int byte = ByteAt(packetText, i);
        if (byte >= 0xA1 && byte <= 0xF7 && i + 3 < packetText.size()) {
            const int trail = ByteAt(packetText, i + 2);
            if (trail >= 0xA1 && trail <= 0xFE) {
                run += static_cast<char>(byte);
                run += static_cast<char>(trail);
                ++wide;
                i += 4;
                continue;
            }
        }
        if (byte >= 0x20 && byte < 0x7F && (wide > 0 || byte != ' ')) {
            run += static_cast<char>(byte);
        } else {
            endRun();
        }
        i += 2;
    }
    endRun();
    return result;
}

} // namespace xy
