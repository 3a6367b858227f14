#include "util/gbk.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace xy;

namespace {

struct BetweenCase {
    const char* source;
    const char* start;
    const char* end;
    bool caseSensitive;
    const char* expected;
};

// GoogleTest picks this up by overload when it names a failing case; otherwise it would dump the
// raw bytes of the struct, which are mostly pointers.
void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << "source of " << std::string_view(c.source).size() << " bytes";
}

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, ExtractsAsDocumented) {
    const auto& c = GetParam();
    EXPECT_EQ(TextBetween(GbkFromUtf8(c.source), GbkFromUtf8(c.start), GbkFromUtf8(c.end),
                          c.caseSensitive),
              GbkFromUtf8(c.expected));
}

// An empty result means a missing marker, but also nothing between two markers, as in "[]". In a
// marker, #引号 stands for a double quote, so x=#引号 matches x=" and the v before the next quote is
// returned. The first end marker after the start wins: the nested brackets in the last case
// therefore lose their closing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTest,
    testing::Values(BetweenCase{"a[1]b[2]", "[", "]", false, "1"},
                    BetweenCase{"a[1]b[2]", "[", "x", false, ""},
                    BetweenCase{"a1]b2]", "[", "]", false, ""},
                    // the end marker is searched only after the start marker
                    BetweenCase{"k=v", "k=", "=", false, ""},
                    // only the first start marker counts, even without an end after it
                    BetweenCase{"<a>x<a>y;", "<a>", ";", false, "x<a>y"},
                    BetweenCase{"&angel_key=AB&skey=", "&ANGEL_KEY=", "&SKEY=", false, "AB"},
                    BetweenCase{"&angel_key=AB&skey=", "&ANGEL_KEY=", "&skey=", true, ""},
                    BetweenCase{"x=\"v\"", "x=#引号", "#引号", false, "v"},
                    BetweenCase{"[]", "[", "]", false, ""}, BetweenCase{"", "", "", false, ""},
                    BetweenCase{"【xy】1.0【xy】tail", "【xy】", "【xy】", true, "1.0"},
                    BetweenCase{"[151=未知的vip场景[已过期]]", "[151=", "]", false,
                                "未知的vip场景[已过期"}));

TEST(TextBetween, NeverMatchesAMarkerStartingOnATrailByte) {
    // 中 is D6 D0 and 文 is CE C4: the bytes D0 CE span the two characters.
    const Text source = GbkFromUtf8("a中文b");
    const Text marker("\xD0\xCE", 2);
    // The bytes are 61 D6 D0 CE C4 62, so a plain byte search would report position 3, in the
    // middle of 中.
    EXPECT_EQ(FindText(source, marker, 1, true), 0);
    EXPECT_EQ(TextBetween(source, marker, "b"), "");
    EXPECT_EQ(TextBetween(source, "a", "b"), GbkFromUtf8("中文"));
}

TEST(TextBetween, TrailBytesThatLookLikeLettersAreNotCaseFolded) {
    // A character whose trail byte has the code of a lower-case letter is not the character
    // whose trail byte is the upper-case letter.
    const Text lower("\x81\x61", 2);
    const Text upper("\x81\x41", 2);
    // Folding byte by byte would turn 61 into 41 and make the two equal. The next check shows that
    // single-byte letters do fold.
    EXPECT_EQ(FindText(lower, upper, 1, false), 0);
    EXPECT_EQ(FindText("ab", "AB", 1, false), 1);
}

TEST(FindText, EmptyNeedleAndStartPositions) {
    // An empty needle is found at the start position as long as that lies within the text; 4 is
    // already past "abc".
    EXPECT_EQ(FindText("abc", "", 1, false), 1);
    EXPECT_EQ(FindText("abc", "", 4, false), 0);
    // The search skips the c at 3, and the result still counts from the beginning of the text.
    EXPECT_EQ(FindText("abcabc", "c", 4, false), 6);
    // A start below 1 behaves like 1.
    EXPECT_EQ(FindText("abc", "c", -5, false), 3);
    EXPECT_EQ(FindText("abc", "abcd", 1, false), 0);
}

TEST(FindText, LeadByteAtTheEndDoesNotReadPastTheText) {
    const Text source("ab\xB0", 3);
    // A lone lead byte counts as a character of its own and can be found, but the two-byte needle
    // would need a fourth byte.
    EXPECT_EQ(FindText(source, "\xB0", 1, true), 3);
    EXPECT_EQ(FindText(source, "\xB0\xA1", 1, true), 0);
    EXPECT_EQ(TextBetween(source, "a", "\xB0\xA1"), "");
}

struct RadixCase {
    const char* input;
    int from;
    int to;
    const char* expected;
    const char* writtenBack;
};

void PrintTo(const RadixCase& c, std::ostream* os) {
    *os << c.from << "->" << c.to;
}

class ConvertRadixTest : public testing::TestWithParam<RadixCase> {};

TEST_P(ConvertRadixTest, ConvertsAndNormalises) {
    const auto& c = GetParam();
    Text number = GbkFromUtf8(c.input);
    // The number is also an output: the call rewrites it with upper-case, half-width digits, which
    // is why it is a named variable and is compared again afterwards.
    EXPECT_EQ(ConvertRadix(number, c.from, c.to), c.expected);
    EXPECT_EQ(number, GbkFromUtf8(c.writtenBack));
}

// Empty input reads as zero, but equal radixes return the text untouched, so "0010" keeps its
// zeros. Radix 1, radix 37, signs, points, spaces and digits too large for the source radix give
// the empty text. Full-width １２３ is written back as 123, and 123 = 7 * 16 + 11 gives 7B. The last
// case is the largest 64-bit value, which must still convert.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertRadixTest,
    testing::Values(RadixCase{"ff", 16, 10, "255", "FF"}, RadixCase{"00FF", 16, 10, "255", "00FF"},
                    RadixCase{"255", 10, 16, "FF", "255"}, RadixCase{"0", 10, 16, "0", "0"},
                    RadixCase{"", 16, 10, "0", ""}, RadixCase{"", 10, 10, "", ""},
                    RadixCase{"0010", 10, 10, "0010", "0010"}, RadixCase{"12", 1, 10, "", "12"},
                    RadixCase{"12", 10, 37, "", "12"}, RadixCase{"1G", 16, 10, "", "1G"},
                    RadixCase{"-1", 10, 16, "", "-1"}, RadixCase{"1.5", 10, 16, "", "1.5"},
                    RadixCase{"1 2", 10, 16, "", "1 2"},
                    RadixCase{"4294967295", 10, 16, "FFFFFFFF", "4294967295"},
                    RadixCase{"FFFFFFFF", 16, 10, "4294967295", "FFFFFFFF"},
                    RadixCase{"１２３", 10, 16, "7B", "123"},
                    RadixCase{"ｆｆ", 16, 10, "255", "FF"}, RadixCase{"中1", 10, 16, "", "中1"},
                    RadixCase{"123456", 10, 16, "1E240", "123456"},
                    RadixCase{"Z", 36, 2, "100011", "Z"},
                    // beyond 64 bits: the empty text rather than a wrapped value
                    RadixCase{"FFFFFFFFFFFFFFFFF", 16, 10, "", "FFFFFFFFFFFFFFFFF"},
                    RadixCase{"18446744073709551615", 10, 16, "FFFFFFFFFFFFFFFF",
                              "18446744073709551615"}));

TEST(PadWithZeros, PadsButNeverCuts) {
    EXPECT_EQ(PadWithZeros("1A", 4), "001A");
    EXPECT_EQ(PadWithZeros("12345", 4), "12345");
    EXPECT_EQ(PadWithZeros("", 3), "000");
    // A negative width asks for no padding.
    EXPECT_EQ(PadWithZeros("7", -1), "7");
}

TEST(CompareTexts, OrdersAsUnsignedBytes) {
    EXPECT_EQ(CompareTexts({}, ""), 0);
    EXPECT_EQ(CompareTexts("a", "b"), -1);
    EXPECT_EQ(CompareTexts("b", "a"), 1);
    EXPECT_EQ(CompareTexts("ab", "a"), 1);
    // B0 is 176 as an unsigned byte but negative as a signed char, which would sort it before a.
    EXPECT_EQ(CompareTexts("\xB0", "a"), 1);
}

TEST(TextLength, CountsBytesBeforeTheFirstNul) {
    EXPECT_EQ(TextLength({}), 0);
    // 中 takes two bytes in GBK, so with the a the length is 3.
    EXPECT_EQ(TextLength(GbkFromUtf8("中a")), 3);
    // The explicit 5 carries the NUL into the view; a plain literal would already end there.
    EXPECT_EQ(TextLength(std::string_view("ab\0cd", 5)), 2);
}

TEST(ConcatTexts, JoinsInOrder) {
    const Text a = "95270000";
    EXPECT_EQ(ConcatTexts(a, "000B", std::string_view{}, Text("0069")), "95270000000B0069");
}

TEST(Gbk, RoundTripsAndReplacesBadBytes) {
    EXPECT_EQ(GbkFromUtf8("喵喵"), "\xDF\xF7\xDF\xF7");
    EXPECT_EQ(Utf8FromGbk(GbkFromUtf8("星野王国")), "星野王国");
    // FF cannot begin a character, and the B0 below lacks its second byte; each becomes one
    // question mark.
    EXPECT_EQ(Utf8FromGbk(Text("a\xFF", 2)), "a?");
    EXPECT_EQ(Utf8FromGbk(Text("a\xB0", 2)), "a?");
    EXPECT_EQ(QStringFromGbk(GBK("登录成功")), QString::fromUtf8("登录成功"));
    EXPECT_EQ(GbkFromQString(QString::fromUtf8("已满")), "\xD2\xD1\xC2\xFA");
}

// The workers convert their log lines while the window thread converts packets: every text comes
// out whole, and a bad byte in one text leaves the next one alone.
TEST(Gbk, ThreadsConvertAtOnce) {
    std::atomic<int> wrong{0};
    auto convert = [&wrong](const char* utf8) {
        for (int i = 0; i < 500; ++i) {
            if (Utf8FromGbk(Text("\xB0", 1)) != "?" || Utf8FromGbk(GbkFromUtf8(utf8)) != utf8)
                wrong.fetch_add(1);
        }
    };
    std::thread first(convert, "星野王国");
    std::thread second(convert, "刷野停止");
    convert("宠物背包");
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
