/*
 * Checks the region table and the functions that take it apart. The table text is split into one
 * line per region, each line yields a region name and its maps, and a map becomes a slot text from
 * which its id can be read back. Names are compared as GBK, so the UTF-8 literals here go through
 * GbkFromUtf8 first.
 */
#include "game/region_table.h"
#include "util/gbk.h"

#include <gtest/gtest.h>

using namespace xy;

namespace {

TEST(RegionTable, ThirtyRegionsWithTheirMapsInOrder) {
    const Text& table = RegionTableText();
    EXPECT_EQ(table.substr(table.size() - 3), "-1|") << "no line end after the last line";
    const std::vector<Text> lines = SplitRegionTable(table);
    // Fatal, because the loop below indexes the 30 expected regions by line number.
    ASSERT_EQ(lines.size(), 30u);
    const std::pair<const char*, std::size_t> regions[] = {
        {"竞技场", 52},    {"玄玉岛", 8},     {"幻灵岛", 5},      {"天空城", 9},
        {"弃之宝岛", 5},   {"龙之秘境", 6},   {"帝达尔圣城", 6},  {"亚特兰蒂斯", 9},
        {"人鱼湾", 7},     {"跳跳集市", 6},   {"拉布朗矿山", 10}, {"糖果迷城", 3},
        {"彼得大道", 10},  {"皇家研究院", 7}, {"威廉古堡", 12},   {"雷霆峡谷", 6},
        {"远古之地", 7},   {"王国城堡", 6},   {"活动街", 4},      {"魔法学院", 5},
        {"维苏威火山", 4}, {"宠物园", 8},     {"商店街", 7},      {"体育馆", 8},
        {"朗伊尔城", 3},   {"钛晶战舰", 5},   {"雪人谷", 7},      {"高黎贡山", 4},
        {"暗黑基地", 5},   {"其他", 0},
    };
    for (std::size_t r = 0; r < lines.size(); ++r) {
        EXPECT_EQ(RegionName(lines[r]), GbkFromUtf8(regions[r].first)) << r + 1;
        EXPECT_EQ(RegionMaps(lines[r]).size(), regions[r].second) << r + 1;
        // Lines 2 to 29 end with a backslash that adds no map.
        EXPECT_EQ(lines[r].back() == '\\', r >= 1 && r <= 28) << r + 1;
    }
    // The repeats are the game's own.
    const std::vector<RegionMap> institute = RegionMaps(lines[13]);
    EXPECT_EQ(institute[2].id, "172");
    EXPECT_EQ(institute[4].id, "172");
    EXPECT_EQ(RegionMaps(lines[0])[19].name, GbkFromUtf8("自然神殿一层"));
}

TEST(RegionTable, SlotTextsAndTheirMapIds) {
    const RegionMap map{"20101", GbkFromUtf8("英雄神殿一层")};
    const Text slot = RegionMapSlotText(map);
    EXPECT_EQ(slot, GbkFromUtf8("序号：20101 | 地图：英雄神殿一层"));
    EXPECT_EQ(MapIdOfSlotText(slot), "20101");
    EXPECT_EQ(MapIdOfSlotText(""), "");
}

TEST(RegionTable, PiecesWithoutACommaAreNoMaps) {
    // The raw string keeps each backslash as one separator. The pieces are 5,甲 then 坏, an empty
    // one and 6,乙, so the second map found is 6.
    const std::vector<RegionMap> maps = RegionMaps(GbkFromUtf8(R"(=试-1|\5,甲\坏\\6,乙\)"));
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1].id, "6");
    EXPECT_EQ(maps[1].name, GbkFromUtf8("乙"));
}

} // namespace
