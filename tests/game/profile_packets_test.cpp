/*
 * Checks how packet texts become a scene change, player details, online time and a list of wild
 * monsters. Most packets are built by the helpers from profile_texts.h, with a header of 40
 * characters, so payload byte n starts at character 40 + 2n; the cuts in the tests are worked out
 * from that. Beside the regular packets stand short and malformed ones, which must give empty or
 * zero fields. Names and notices come back in GBK, so the expected UTF-8 is converted before
 * comparing.
 */
#include "game/profile_packets.h"
#include "profile_texts.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;

namespace {

// One packet and the scene expected from it. A notice leaves both map fields empty, and a map
// leaves the notice empty.
struct SceneCase {
    std::string name;
    Text packet;
    bool isNotice;
    Text notice; // UTF-8
    Text mapCode;
    Text mapNumber;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of the
// struct's raw bytes.
void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SceneCase> SceneCases() {
    // 施法成功 at payload byte 6, the map at 22–23, something else at 6–7's place.
    const Text spellCast = ZoneFrameText(
        0x00030004, ConcatTexts("000001000000", GbkHex("施法成功"), Text(16, '0'), "4E85", "0000"));
    // Payload byte 2 decides: FF there makes a notice that starts at byte 6, and FF at byte 1
    // doesn't. The cut at 57 leaves five digits of notice, so 不 is whole and the odd digit is
    // dropped. The cut at 54 leaves "00" of the map "0048". A map that is missing reads as number
    // "0", but one that isn't hexadecimal keeps its text and gets an empty number.
    return {
        {"map entered", SceneChangeText(72), false, "", "0048", "72"},
        {"home map", SceneChangeText(10000), false, "", "2710", "10000"},
        {"spell cast takes the map from payload byte 22", spellCast, false, "", "4E85", "20101"},
        {"notice FF up to the first zero byte",
         ZoneFrameText(0x00030004,
                       ConcatTexts("0000FF000000", GbkHex("该地图暂未开放"), "00", GbkHex("尾"))),
         true, "该地图暂未开放", "", ""},
        {"notice without a zero byte runs to the end",
         ZoneFrameText(0x00030004, ConcatTexts("0000FF000000", GbkHex("不能进入"))), true,
         "不能进入", "", ""},
        {"notice cut in its last byte",
         ZoneFrameText(0x00030004, ConcatTexts("0000FF000000", GbkHex("不能"))).substr(0, 57), true,
         "不", "", ""},
        {"FF elsewhere is no notice", ZoneFrameText(0x00030004, "00FF0100000000480000"), false, "",
         "0048", "72"},
        {"map code cut short", SceneChangeText(72).substr(0, 54), false, "", "00", "0"},
        {"no payload at all", "9527000000030004", false, "", "", "0"},
        {"map code not hexadecimal", ZoneFrameText(0x00030004, "000001000000ZZ48"), false, "",
         "ZZ48", ""},
    };
}

class ParseScene : public testing::TestWithParam<SceneCase> {};

TEST_P(ParseScene, ReadsNoticeOrMap) {
    const SceneCase& c = GetParam();
    const SceneChange scene = ParseSceneChange(c.packet);
    EXPECT_EQ(scene.isNotice, c.isNotice);
    EXPECT_EQ(scene.notice, GbkFromUtf8(c.notice));
    EXPECT_EQ(scene.mapCode, c.mapCode);
    EXPECT_EQ(scene.mapNumber, c.mapNumber);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseScene, testing::ValuesIn(SceneCases()));

TEST(ParsePlayerDetails, MoneyAndLayersAreTheLow28Bits) {
    const unsigned layers[9] = {1001, 1002, 1003, 1004, 0xF0001005, 1006, 1007, 1008, 1009};
    // The top four bits are dropped: 0xF0BC614E becomes 0x00BC614E, which is 12345678, and
    // 0xF0001005 becomes 0x1005, which is 4101.
    const PlayerDetails details = ParsePlayerDetails(PlayerDetailsText(0xF0BC614E, layers));
    EXPECT_EQ(details.money, "12345678");
    EXPECT_EQ(details.avatarLayerIds, (std::array<Text, 9>{"1001", "1002", "1003", "1004", "4101",
                                                           "1006", "1007", "1008", "1009"}));
}

TEST(ParsePlayerDetails, AReplyCutShortReadsNothingBeyondItsEnd) {
    const unsigned layers[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Text whole = PlayerDetailsText(500, layers);
    // Cut inside layer 3: layers 1 and 2 whole, 3 partly, 4 to 9 absent ("0", as every absent
    // number reads).
    const PlayerDetails details = ParsePlayerDetails(whole.substr(0, 183));
    EXPECT_EQ(details.money, "500");
    EXPECT_EQ(details.avatarLayerIds[0], "1");
    EXPECT_EQ(details.avatarLayerIds[1], "2");
    EXPECT_EQ(details.avatarLayerIds[2], "0");
    EXPECT_EQ(details.avatarLayerIds[8], "0");
    EXPECT_EQ(ParsePlayerDetails("9527").money, "0");
}

TEST(OnlineTime, LastFourCharactersInHoursAndMinutes) {
    // Seconds are rounded down to minutes: 0E8D is 3725, or 1 hour, 2 minutes and 5 seconds, and
    // 003B is 59, which shows as 0 minutes. In "0E8DZZ" the last four characters are "8DZZ", so
    // the valid digits in front don't help.
    const std::pair<Text, const char*> cases[] = {
        {ZoneFrameText(0x00030033, "00000000000000000E8D"), "1 小时 2 分"},
        {ZoneFrameText(0x00030033, "00000000000000000000"), "0 小时 0 分"},
        {ZoneFrameText(0x00030033, "0000000000000000FFFF"), "18 小时 12 分"},
        {ZoneFrameText(0x00030033, "0000000000000000003B"), "0 小时 0 分"},
        {"0E8DZZ", "0 小时 0 分"}, // not hexadecimal counts as 0
        {"8D", "0 小时 2 分"},     // shorter than four characters: what there is
        {"", "0 小时 0 分"},
    };
    for (const auto& [packet, shown] : cases)
        EXPECT_EQ(OnlineTimeText(ParseOnlineSeconds(packet)), GbkFromUtf8(shown)) << packet;
}

class WildMonsters : public testing::Test {
protected:
    void SetUp() override { reference.LoadReferenceData(ReferenceText()); }

    // count digit at payload byte 3's low nibble, entries 7 bytes apart from payload byte 6.
    static Text ListText(char countDigit, std::initializer_list<const char*> codes) {
        // The seven zeros and the digit fill bytes 0 to 3, and four more zeros bring the first
        // entry to byte 6. An entry is a code of two bytes and five bytes of other data. The digit
        // isn't tied to the number of codes.
        Text payload = ConcatTexts("0000000", Text(1, countDigit), "0000");
        for (const char* code : codes)
            payload += ConcatTexts(code, "0A00000001");
        return ZoneFrameText(0x000F0004, payload);
    }

    ReferenceData reference;
};

TEST_F(WildMonsters, NumbersArePaddedAndNamed) {
    const WildMonsterList list =
        ParseWildMonsterList(ListText('4', {"0001", "00F0", "03E8", "7FFF"}), reference);
    ASSERT_EQ(list.size(), 4u);
    // Numbers are padded to three digits but longer ones aren't cut. A monster without a name
    // still shows its number and the bar.
    const std::pair<const char*, const char*> shown[] = {{"0001", "001|喵喵"},
                                                         {"00F0", "240|小火猴"},
                                                         {"03E8", "1000|执着灵兽"},
                                                         {"7FFF", "32767|"}};
    for (std::size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k].code, shown[k].first);
        EXPECT_EQ(WildMonsterSlotText(list[k]), GbkFromUtf8(shown[k].second));
    }
}

TEST_F(WildMonsters, CountDigitDecidesTheEntries) {
    const auto six = {"0001", "0002", "00EE", "00EF", "00F0", "00F2"};
    EXPECT_EQ(ParseWildMonsterList(ListText('6', six), reference).size(), 6u);
    EXPECT_EQ(ParseWildMonsterList(ListText('2', six), reference).size(), 2u);
    // The count is a decimal digit, so a letter means no entries even though six follow. The short
    // text below ends before the digit at character 47.
    for (char letter : {'A', 'C', 'F'})
        EXPECT_TRUE(ParseWildMonsterList(ListText(letter, six), reference).empty()) << letter;
    EXPECT_TRUE(ParseWildMonsterList("9527000000", reference).empty());
}

TEST_F(WildMonsters, EntriesBeyondTheTextAreEmptyNotRead) {
    // Count 3 but only one entry present.
    const WildMonsterList list = ParseWildMonsterList(ListText('3', {"0002"}), reference);
    // The list keeps the announced length, so an entry may be empty and its code has to be checked
    // before use.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(WildMonsterSlotText(list[0]), GbkFromUtf8("002|喵呜"));
    EXPECT_EQ(list[2].code, "");
}

} // namespace
