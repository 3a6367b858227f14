/*
 * Builds packets with login keys, cookies and session keys in known places and checks that exactly
 * those characters turn into stars. The first test goes through PacketLog with a filled session,
 * where secrets can be found by their current value. The second calls the masking functions
 * directly, without a session, and relies on field positions and markers. Positions count
 * hexadecimal digits from 1, so one byte takes two of them.
 */
#include "net/packet_codec.h"
#include "net/packet_log.h"
#include "net/packet_masking.h"
#include "net/session_values.h"
#include "net/zone_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xy;

namespace {

// 64 bytes of login key as the web zone login hands it over (upper-case hexadecimal text).
const Text kLoginKey = "A1B2C3D4E5F60718293A4B5C6D7E8F90A1B2C3D4E5F60718293A4B5C6D7E8F90"
                       "0F1E2D3C4B5A69788796A5B4C3D2E1F00F1E2D3C4B5A69788796A5B4C3D2E1F0";
const Text kAwardTail = "&angel_uin=123456&angel_key=Zq81PkeyText";

Text Header(std::string_view command) {
    // Five fields of 8 digits make a header of 40, so the body of a packet built here starts at
    // position 41.
    return ConcatTexts("95270000", command, "0001E240", "00000000", "00000000");
}

struct Range {
    std::size_t pos; // 1-based character position
    std::size_t count;
};

struct MaskCase {
    std::string name;
    bool outbound;
    Text packetText;
    std::vector<Range> masked; // everything else stays as it was
};

Text Expected(Text packetText, const std::vector<Range>& masked) {
    // Replaces as many characters as it removes, so later positions stay right and the text keeps
    // its length.
    for (const Range& r : masked)
        packetText.replace(r.pos - 1, r.count, r.count, '*');
    return packetText;
}

// In the login, digits 17 to 24 are the prefix, 41 to 44 the login field, and the key starts at
// 45. The echoed key follows "00" and so starts at 43; written out as text, each of its 128
// characters takes two digits. The markers "Cookie:" and "x&skey=" are 7 bytes, or 14 digits, so
// masking starts at 55. The cookie stops before the line end and the X, 3 bytes or 6 digits; the
// value "@Zz9" takes 8.
std::vector<MaskCase> Cases() {
    const Text login = ZoneLoginPacketText("0001E240", "08BE", kLoginKey);
    const Text tail = BytesToHex(kAwardTail);
    const Text cookie = BytesToHex("Cookie: uin=o0123456; skey=@Ab3dE\r\nX");
    const Text skeyOnly = BytesToHex("x&skey=@Zz9&y");
    const Text keyEcho = ConcatTexts(Header("000B0001"), "00", kLoginKey, "00");
    const Text keyAsText = ConcatTexts(Header("000B0001"), BytesToHex(kLoginKey));
    return {
        // The session prefix and the key; header, lengths and the zone login field stay.
        {"zone login", true, login, {{17, 8}, {45, kLoginKey.size()}}},
        {"zone login with an unknown key",
         true,
         ZoneLoginPacketText("0001E240", "08BE", Text(128, '7')),
         {{17, 8}, {45, 128}}},
        {"the key echoed in a body", false, keyEcho, {{43, kLoginKey.size()}}},
        {"the key written out as text", false, keyAsText, {{41, kLoginKey.size() * 2}}},
        // The whole tail as the current value; the marker masks nothing more.
        {"the award query tail", true, ConcatTexts(Header("00030025"), tail), {{41, tail.size()}}},
        {"a cookie header up to its line end",
         false,
         ConcatTexts(Header("00010002"), cookie),
         {{41 + 14, cookie.size() - 14 - 6}}},
        {"a session key value up to its separator",
         false,
         ConcatTexts(Header("00010002"), skeyOnly),
         {{41 + 14, 8}}},
        {"a packet without secrets", false, ConcatTexts(Header("000B0069"), "0102C7EBC7F3"), {}},
    };
}

TEST(PacketMasking, SecretsAreMaskedInPlaceKeepingTheirLength) {
    SessionValues session;
    session.Replace({.loginKey = kLoginKey,
                     .accountNumber = "123456",
                     .sessionPrefix = "0001E240",
                     .awardQueryTail = kAwardTail});
    for (const MaskCase& c : Cases()) {
        // A fresh log for each case, so that record 0 is the packet just logged.
        PacketLog packets(&session);
        packets.SetViewOpen(true);
        if (c.outbound)
            packets.LogOutbound(HexToBytes(c.packetText));
        else
            packets.LogInbound(c.packetText);
        const std::vector<PacketRecord> records = packets.RecordsAfter(0);
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].hex, Expected(c.packetText, c.masked)) << c.name;
        EXPECT_EQ(records[0].length, c.packetText.size() / 2) << c.name;
        const std::string line = FormatPacketRecord(records[0]);
        // The line can carry readable text after the digits, so the secrets are looked for both as
        // plain text and as hexadecimal.
        const std::vector<std::string> secrets = {kLoginKey,      BytesToHex(kLoginKey),
                                                  kAwardTail,     BytesToHex(kAwardTail),
                                                  "Zq81PkeyText", "@Ab3dE"};
        for (const std::string& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << c.name << ": " << secret;
    }
}

TEST(PacketMasking, TheSimulatorsRulesNeedNoSession) {
    // Without the current values the field positions and the markers still hold.
    Text login = ZoneLoginPacketText("0001E240", "08BE", kLoginKey);
    const Text original = login;
    // The same text is masked on its way to the server and left alone on its way to the client, so
    // the direction decides, not the command code alone.
    MaskZoneLoginFields(login, PacketDirection::ToServer);
    EXPECT_EQ(login, Expected(original, {{17, 8}, {45, kLoginKey.size()}}));
    Text reply = original; // the server's reply has the code and no secret
    MaskZoneLoginFields(reply, PacketDirection::ToClient);
    EXPECT_EQ(reply, original);
    Text cookie = ConcatTexts(Header("00010002"), BytesToHex("cookie: skey=1\n"));
    MaskSecretValues(cookie);
    EXPECT_EQ(cookie.find(BytesToHex("skey=1")), std::string::npos);
    // The 15 characters of the cookie line take 30 digits after the 40 of the header.
    EXPECT_EQ(cookie.size(), 40 + 30u);
}

} // namespace
