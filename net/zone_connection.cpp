/*
 * Builds and takes apart the texts that open a zone connection. The parsed zone field goes into
 * the gateway preface, the zone login field into the login packet.
 */
#include "zone_connection.h"

#include "command_codes.h"
#include "packet_codec.h"

namespace xy {

Text BuiltInZoneConnectionText(std::string_view zoneHost) {
    return ConcatTexts("000", "436", "111", zoneHost, "222", "08BE", "333");
}

ZoneConnection ParseZoneConnectionText(std::string_view zoneConnectionText) {
    return {
        .zoneField = TextBetween(zoneConnectionText, "000", "111"),
        .zoneHost = TextBetween(zoneConnectionText, "111", "222"),
        .zoneLoginField = TextBetween(zoneConnectionText, "222", "333"),
    };
}

Text GatewayPrefaceText(std::string_view zoneField, std::string_view zoneDomain) {
    // "tgw_l7_forward\r\nHost: zone", then the zone number's character codes.
    constexpr std::string_view kPrefaceStart =
        "7467775F6C375F666F72776172640D0A486F73743A207A6F6E65";
    // For zone 46 the field "436" becomes "3436", the codes of "4" and "6"; the domain is plain
    // text and still needs BytesToHex.
    return ConcatTexts(kPrefaceStart, "3", zoneField,
                       BytesToHex(ConcatTexts(".", zoneDomain, ":443\r\n\r\n")));
}

Text ZoneLoginPacketText(std::string_view sessionPrefix, std::string_view zoneLoginField,
                         std::string_view loginKey) {
    // Length 0x42 is 66 bytes: with the two-byte field "08BE", loginKey must supply 64 bytes, or
    // 128 characters.
    return ConcatTexts(CommandHeader(Command::ZoneLogin), sessionPrefix, "0000000000000042",
                       zoneLoginField, loginKey);
}

} // namespace xy
