/*
 * Checks how a zone connection text is split into zone field, host and login field, and what
 * gateway preface and login packet are built from the pieces. The fixed markers 000, 111, 222 and
 * 333 stand around the pieces.
 */
#include "net/packet_codec.h"
#include "net/zone_connection.h"

#include <gtest/gtest.h>

using namespace xy;

namespace {

struct ConnectionCase {
    std::string text;
    std::string zoneField;
    std::string zoneHost;
    std::string zoneLoginField;
    std::string hostLine; // of the gateway preface with the domain "example.test"
};

void PrintTo(const ConnectionCase& c, std::ostream* os) {
    *os << c.text;
}

class ZoneConnectionText : public testing::TestWithParam<ConnectionCase> {};

// The preface comes back as hexadecimal text. The zone fields fit into it with a 3 in front: 436
// becomes 3436, the text "46", and 13233 becomes 313233, the text "123".
TEST_P(ZoneConnectionText, GivesTheConnectionAndThePreface) {
    const ConnectionCase& c = GetParam();
    const ZoneConnection zone = ParseZoneConnectionText(c.text);
    EXPECT_EQ(zone.zoneField, c.zoneField);
    EXPECT_EQ(zone.zoneHost, c.zoneHost);
    EXPECT_EQ(zone.zoneLoginField, c.zoneLoginField);
    EXPECT_EQ(HexToBytes(GatewayPrefaceText(zone.zoneField, "example.test")),
              "tgw_l7_forward\r\n" + c.hostLine + "\r\n\r\n");
}

// In the last case 222 is missing, so the host is empty although an address follows 111, and the
// login field is lost with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneConnectionText,
    testing::Values(ConnectionCase{BuiltInZoneConnectionText("10.0.0.7"), "436", "10.0.0.7", "08BE",
                                   "Host: zone46.example.test:443"},
                    ConnectionCase{"00013233111zone.example.test22208BE333", "13233",
                                   "zone.example.test", "08BE", "Host: zone123.example.test:443"},
                    // A missing end marker leaves its piece empty.
                    ConnectionCase{"000437111127.0.0.1", "437", "", "",
                                   "Host: zone47.example.test:443"}));

TEST(ZoneConnection, BuiltInTextHasItsFixedPieces) {
    EXPECT_EQ(BuiltInZoneConnectionText("h"), "000436111h22208BE333");
}

// The length field stays 42, that is 66 bytes: 2 of login field and 64 of key, even for the short
// key here. An empty prefix makes the packet 4 bytes shorter.
TEST(ZoneConnection, LoginPacketCarriesPrefixFixedLengthLoginFieldAndKey) {
    EXPECT_EQ(ZoneLoginPacketText("0001E240", "08BE", "A1B2"),
              "95270000000300010001E240000000000000004208BEA1B2");
    // Before the web login the prefix is empty and nothing takes its place.
    EXPECT_EQ(ZoneLoginPacketText("", "08BE", ""), "9527000000030001000000000000004208BE");
}
} // namespace
