/*
 * Checks the conversion between bytes and hexadecimal text in both directions, and the reading of
 * a field by its position in a packet text.
 */
#include "net/packet_codec.h"

#include <gtest/gtest.h>

using namespace xy;

namespace {

struct HexCase {
    std::string text;
    std::string bytes;
};

// GoogleTest calls this to describe a parameter; giving the length keeps raw bytes such as FF out
// of the test output.
void PrintTo(const HexCase& c, std::ostream* os) {
    *os << c.text.size() << " characters";
}

class HexToBytesTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexToBytesTest, Decodes) {
    EXPECT_EQ(HexToBytes(GetParam().text), GetParam().bytes);
}

// An odd last digit is dropped, and a character that is no digit counts as 0, so "G1" gives 01.
// The zero bytes are built with a count because a plain "\0" literal would make an empty string.
INSTANTIATE_TEST_SUITE_P(Cases, HexToBytesTest,
                         testing::Values(HexCase{"", ""}, HexCase{"A", ""}, HexCase{"ABC", "\xAB"},
                                         HexCase{"0a", "\x0A"}, HexCase{"0A", "\x0A"},
                                         HexCase{"G1", "\x01"}, HexCase{"9527", "\x95\x27"},
                                         // characters outside the table, bytes >= 0x80 included
                                         HexCase{"\xFF\xFF", std::string(1, '\0')},
                                         HexCase{"zz", std::string(1, '\0')},
                                         HexCase{"g\xB0", std::string(1, '\0')}));

TEST(BytesToHex, WritesTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(BytesToHex(std::string("\x00\x0F\xA0", 3)), "000FA0");
    EXPECT_EQ(BytesToHex(""), "");
    EXPECT_EQ(BytesToHex("\xFF"), "FF");
}

TEST(Codec, RoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
}

TEST(TextField, ReadsInsideTheTextOnly) {
    const std::string packet = "95270000000B0069";
    EXPECT_EQ(TextField(packet, 12, 5), "B0069");
    // Positions count from 1. The text has 16 characters, so five from position 15 shrink to two,
    // while positions 0 and 17 lie outside.
    EXPECT_EQ(TextField(packet, 15, 5), "69");
    EXPECT_EQ(TextField(packet, 17, 4), "");
    EXPECT_EQ(TextField(packet, 0, 4), "");
    EXPECT_EQ(TextField(packet, 1, 0), "");
}

} // namespace
