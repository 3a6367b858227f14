/*
 * Checks the lookups of map, skill and pet names and of the experience each level needs, first on
 * the built-in texts and then with refdata.txt and exptable.txt in a folder. ReferenceText and
 * ExperienceTable choose between the folder's file and the built-in text, and a ReferenceData is
 * then filled with the result. A file that is too large or isn't complete game data must leave the
 * built-in text in place. Each test with files uses a temporary folder of its own.
 */
#include "game/reference_data.h"
#include "util/gbk.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace xy;

namespace {

// Loads the names only; the level lookups work on the experience table that a new ReferenceData
// already has.
class BuiltInReferenceData : public testing::Test {
protected:
    void SetUp() override { data.LoadReferenceData(ReferenceText()); }
    ReferenceData data;
};

// The key is text in the form its lookup takes: decimal for maps, pets and levels, four
// hexadecimal digits for skills. An empty expected text means that no row is found.
struct LookupCase {
    enum Kind { Map, Skill, Pet, Level } kind;
    const char* key;
    const char* expected;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    // Indexed by Kind, so the names must stay in the order of the enumerators.
    static const char* kinds[] = {"MapName", "SkillName", "PetName", "LevelExperience"};
    *os << kinds[c.kind] << "(" << c.key << ")";
}

class LookupTest : public BuiltInReferenceData, public testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, FindsTheFirstMatchingRow) {
    const auto& c = GetParam();
    Text result;
    switch (c.kind) {
    case LookupCase::Map:
        result = data.MapName(c.key);
        break;
    case LookupCase::Skill:
        result = data.SkillName(c.key);
        break;
    case LookupCase::Pet:
        result = data.PetName(c.key);
        break;
    case LookupCase::Level:
        result = data.LevelExperience(c.key);
        break;
    }
    // Lookups return GBK while the table below is UTF-8, so the result is converted first.
    EXPECT_EQ(Utf8FromGbk(result), c.expected) << c.key;
}

// Some rows are here for their shape: the names of map 151 and pet 988 hold a '[' that must not
// end them, and pet "002" is found despite its zeros. Levels 1 and 99 have rows, while 0 and 100
// just outside them have none.
INSTANTIATE_TEST_SUITE_P(
    Rows, LookupTest,
    testing::Values(
        LookupCase{LookupCase::Map, "1", "商店街"}, LookupCase{LookupCase::Map, "25", "星野银行"},
        LookupCase{LookupCase::Map, "36", "杰诺斯浅海（避水咒）"},
        LookupCase{LookupCase::Map, "151", "未知的vip场景[已过期"},
        LookupCase{LookupCase::Map, "372", "暗黑实验室"},
        LookupCase{LookupCase::Map, "72", "竞技场大厅"}, LookupCase{LookupCase::Map, "3", ""},
        LookupCase{LookupCase::Map, "20101", ""}, LookupCase{LookupCase::Skill, "0001", "能力变强"},
        LookupCase{LookupCase::Skill, "012E", "火焰喷发"},
        LookupCase{LookupCase::Skill, "04A1", "合金战神"},
        LookupCase{LookupCase::Skill, "039A", ""}, LookupCase{LookupCase::Pet, "1", "喵喵"},
        LookupCase{LookupCase::Pet, "002", "喵呜"}, LookupCase{LookupCase::Pet, "240", "小火猴"},
        LookupCase{LookupCase::Pet, "1000", "执着灵兽"}, LookupCase{LookupCase::Pet, "61", ""},
        LookupCase{LookupCase::Pet, "168", "0女妖皮尔"},
        LookupCase{LookupCase::Pet, "659", "冰皇长老"},
        LookupCase{LookupCase::Pet, "988", "彩蛋豆[989彩蛋胖胖"},
        LookupCase{LookupCase::Pet, "1719", "邪皇"},
        LookupCase{LookupCase::Pet, "1999", "圣龙阿布"}, LookupCase{LookupCase::Level, "1", "13"},
        LookupCase{LookupCase::Level, "11", "954"}, LookupCase{LookupCase::Level, "32", "18241"},
        LookupCase{LookupCase::Level, "99", "256708"}, LookupCase{LookupCase::Level, "100", ""},
        LookupCase{LookupCase::Level, "0", ""}));

TEST(ReferenceData, NamesAreEmptyBeforeLoadingButLevelsAreKnown) {
    ReferenceData data;
    EXPECT_EQ(data.MapName("25"), "");
    EXPECT_EQ(data.SkillName("0001"), "");
    EXPECT_EQ(data.PetName("1"), "");
    EXPECT_EQ(data.LevelExperience("32"), "18241");
}

TEST(ReferenceData, BuiltInTextsHaveTheGameDataLayout) {
    const Text reference = ReferenceText();
    // The last line break stands right before the mark that opens the names, so that section is
    // one line with nothing after its closing mark.
    EXPECT_EQ(reference.rfind("\r\n"), reference.find(GBK("[名称数据开始]")) - 2);
    EXPECT_EQ(reference.substr(reference.size() - GBK("[名称数据结尾]").size()),
              GBK("[名称数据结尾]"));
    const Text table = ExperienceTable();
    EXPECT_EQ(table.size(), 1176u);
    EXPECT_EQ(table.substr(0, 8), "-1,13=\r\n");
}

TEST(ReferenceData, MapRowsCoverEveryRegionTableMap) {
    ReferenceData data;
    data.LoadReferenceData(ReferenceText());
    for (const char* id : {"190", "94", "103", "298", "20", "83",  "78",  "241", "145", "19",
                           "27",  "40", "26",  "22",  "8",  "88",  "59",  "327", "13",  "119",
                           "5",   "52", "18",  "1",   "12", "263", "139", "17",  "179", "141"})
        EXPECT_NE(data.MapName(id), "") << id;
}

TEST(ReferenceData, CompleteDataInTheWorkFolderReplacesTheBuiltInData) {
    QTemporaryDir dir;
    // The files are written in binary mode to keep the GBK bytes and line ends as they are. Each
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before it is read.
    const std::filesystem::path folder = dir.path().toStdString();
    std::ofstream(folder / "refdata.txt", std::ios::binary)
        << GbkFromUtf8("t\r\n[地图数据开始][3=测试地图][地图数据结尾]\r\nt\r\n"
                       "[技能数据开始][技能数据结尾]\r\nt\r\n[名称数据开始][名称数据结尾]");
    std::ofstream(folder / "exptable.txt", std::ios::binary) << "-1,99=\r\n";
    ReferenceData data;
    data.LoadReferenceData(ReferenceText(folder));
    data.SetExperienceTable(ExperienceTable(folder));
    // The built-in data has no map 3 and gives 13 for level 1, so both answers can only come from
    // the folder.
    EXPECT_EQ(Utf8FromGbk(data.MapName("3")), "测试地图");
    EXPECT_EQ(data.LevelExperience("1"), "99");
}

TEST(ReferenceData, AFileThatIsNoGameDataKeepsTheBuiltInDataAndSaysSo) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // One mebibyte is below the size limit, so the noise is turned down for its content. The fixed
    // start value makes the same bytes on each run, and the shift takes higher bits because the
    // low bits of such a generator repeat quickly.
    std::string noise(1 << 20, '\0');
    unsigned state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    // Two of the three sections are not enough either.
    for (const std::string& content : {noise, GbkFromUtf8("[地图数据开始][3=测试地图][地图数据结尾]"
                                                          "[技能数据开始][技能数据结尾]")}) {
        std::ofstream(folder / "refdata.txt", std::ios::binary | std::ios::trunc) << content;
        bool rejected = false;
        EXPECT_EQ(ReferenceText(folder, &rejected), ReferenceText());
        EXPECT_TRUE(rejected);
    }
    // Starts as true, so that false afterwards shows that the call itself sets it.
    bool rejected = true;
    ReferenceText({}, &rejected);
    EXPECT_FALSE(rejected) << "no file in the folder is nothing to report";
}

TEST(ReferenceData, AFileOfMoreThanFourMebibytesIsNotReadAndKeepsTheBuiltInData) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // Complete game data at the start, then a long run of nothing (a sparse file).
    std::ofstream(folder / "refdata.txt", std::ios::binary)
        << GbkFromUtf8("[地图数据开始][3=测试地图][地图数据结尾]"
                       "[技能数据开始][技能数据结尾][名称数据开始][名称数据结尾]");
    std::ofstream(folder / "exptable.txt", std::ios::binary) << "-1,99=\r\n";
    // One byte over the limit, 4194305. As the game data at the start is complete, only the size
    // can cause the refusal. The resize has to follow the writing, since opening the file for
    // output would empty it again.
    std::filesystem::resize_file(folder / "refdata.txt", (4 << 20) + 1);
    std::filesystem::resize_file(folder / "exptable.txt", (4 << 20) + 1);
    bool rejected = false;
    EXPECT_EQ(ReferenceText(folder, &rejected), ReferenceText());
    EXPECT_TRUE(rejected);
    EXPECT_EQ(ExperienceTable(folder), ExperienceTable());

    // Four mebibytes exactly are still read.
    std::filesystem::resize_file(folder / "refdata.txt", 4 << 20);
    // rejected is still true from the call above, so the check after this one also shows that a
    // good file resets it.
    EXPECT_NE(ReferenceText(folder, &rejected), ReferenceText());
    EXPECT_FALSE(rejected);
}

TEST(ReferenceData, AnEmptyFileInTheWorkFolderKeepsTheBuiltInData) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // Creates the file without any content: it exists, unlike in the tests with no folder, but has
    // no rows to offer.
    std::ofstream(folder / "exptable.txt", std::ios::binary) << "";
    EXPECT_EQ(ExperienceTable(folder), ExperienceTable());
}

} // namespace
