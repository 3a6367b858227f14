#pragma once

// The zone connection text names a zone server and what the login packet needs from it:
//   "000" + zone field + "111" + zone host + "222" + zone login field + "333"
// The zone field holds the zone number's decimal digits as character codes without their first
// "3" (zone 46 is "436"). From it come the gateway preface and the login packet.

#include "util/text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace xy {

// Where the zone servers are: settings without built-in values, except the port.
struct ZoneSettings {
    Text zoneHost;                    // host name or IPv4 address of the built-in zone's server
    Text zoneDomain;                  // the operator's domain for zone host names
    std::uint16_t zonePort = 443;     // "zone_port"
    std::vector<Text> alternateZones; // zone connection texts; the room-full case uses the third
    int connectTimeoutMs = 15000;     // real time, not scaled: a network wait
};

struct ZoneConnection {
    Text zoneField;      // "436" for zone 46
    Text zoneHost;       // where to connect
    Text zoneLoginField; // hexadecimal text that opens the login packet's payload
};

// The zone the client is built for (zone 46, login field "08BE") on the given host.
Text BuiltInZoneConnectionText(std::string_view zoneHost);

// Each piece lies between its two markers; a missing marker gives an empty piece.
ZoneConnection ParseZoneConnectionText(std::string_view zoneConnectionText);

// Packet text of the ASCII preface "tgw_l7_forward\r\nHost: zone<n>.<domain>:443\r\n\r\n".
Text GatewayPrefaceText(std::string_view zoneField, std::string_view zoneDomain);

// Packet text of the zone login (command 0x00030001, payload length fixed at 0x42).
Text ZoneLoginPacketText(std::string_view sessionPrefix, std::string_view zoneLoginField,
                         std::string_view loginKey);

} // namespace xy
