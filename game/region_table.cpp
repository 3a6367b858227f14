/*
 * Holds the region table as UTF-8 lines, joins them into one GBK text and takes that text apart
 * again. The path runs from RegionTableText through SplitRegionTable to single lines, from which
 * RegionName and RegionMaps read the name and the maps. RegionMapSlotText then writes a map as
 * display text, and MapIdOfSlotText recovers the id from it, so those two must keep the same
 * format. Apart from the table, which is built once and then only read, nothing is kept between
 * calls.
 */
#include "region_table.h"

#include "util/gbk.h"

#include <array>

namespace xy {

namespace {

// UTF-8 here for reading; the program holds it as GBK. The repeats (172 twice in 皇家研究院, 148 in
// two regions, the name of 20401 and 20402) are the game's own.
constexpr std::array<std::string_view, kRegionCount> kRegionLines = {
    R"(=竞技场-14|\190,VIP广场\94,VIP俱乐部\72,竞技场大厅\20101,英雄神殿一层\20102,英雄神殿二层\20103,英雄神殿三层\20104,英雄神殿四层\20105,英雄神殿五层\20201,暗影神殿一层\20202,暗影神殿二层\20203,暗夜神殿三层\20204,暗夜神殿四层\20205,暗夜神殿五层\20301,土灵神殿一层\20302,土灵神殿二层\20303,土灵神殿三层\20304,土灵神殿四层\20305,土灵神殿五层\20401,自然神殿一层\20402,自然神殿一层\20403,自然神殿三层\20404,自然神殿四层\20405,自然神殿五层\20501,魔像神殿一层\20502,魔像神殿二层\20503,魔像神殿三层\20504,魔像神殿四层\20505,魔像神殿五层\20601,诙谐神殿一层\20602,诙谐神殿二层\20603,诙谐神殿三层\20604,诙谐神殿四层\20605,诙谐神殿五层\20701,机关神殿一层\20702,机关神殿二层\20703,机关神殿三层\20704,机关神殿四层\20705,机关神殿五层\20801,巨龙神殿一层\20802,巨龙神殿二层\20803,巨龙神殿三层\20804,巨龙神殿四层\20805,巨龙神殿五层\20901,万神殿一层\20902,万神殿二层\20903,万神殿三层\20904,万神殿四层\20905,万神殿五层\20906,万神殿六层\20907,万神殿七层\20908,万神殿八层\20909,万神殿九层)",
    R"(=玄玉岛-2|\103,云烟桃源\106,云雾长城\107,迷魂八卦\108,云外孔桥\109,九龙长廊\113,墨圣殿\112,玉和殿\114,画中仙\)",
    R"(=幻灵岛-3|\298,幻灵岛海岸\299,上古幻壁\302,骇浪谷\303,绿苔之森\304,落日崖\)",
    R"(=天空城-4|\20,天空城\62,光之藤1\140,彩虹河流\64,光之蔓2\65,藤蔓之源2\305,彩虹仙境\306,光羽圣殿\66,风铃岛\67,漂浮宫殿\)",
    R"(=弃之宝岛-5|\83,黑暗之岭\84,黑魔法教室\85,悬崖索桥\86,维修站\87,能源站\)",
    R"(=龙之秘境-6|\78,龙守望\82,龙须小径\79,龙影密道\265,龙渊地脉\80,龙珠禁地\81,龙榻陋室\)",
    R"(=帝达尔圣城-7|\241,帝达尔之环中区\240,帝达尔之环西区\242,帝达尔之环东区\244,许愿台\245,圣湖\148,亚特兰蒂斯卫城\)",
    R"(=亚特兰蒂斯-8|\145,亚特兰蒂斯广场\146,凯旋门\148,亚特兰蒂斯卫城\152,倒影暗域\155,倒影迷城\153,天罩地牢\149,太阳神庙\150,角斗场\147,亚特兰蒂斯古道\)",
    R"(=人鱼湾-9|\19,人鱼湾\125,海螺沙滩\137,海螺洞穴\47,海洋研究院\36,杰诺斯浅海\37,杰诺斯深海\38,亚特兰蒂斯\)",
    R"(=跳跳集市-10|\27,跳跳集市\28,创意园\32,下水道\196,梦想屋\117,星野展馆\76,钻石港\)",
    R"(=拉布朗矿山-11|\40,拉布朗矿山口\41,拉布朗铜矿场\42,拉布朗金矿场\43,拉布朗水晶矿场\232,潘多诺格峡谷\234,潘多诺格小集市\236,潘多诺格许愿壁\238,潘多诺格源地\235,潘多诺格广场\239,潘多诺格禁地\)",
    R"(=糖果迷城-12|\26,植物园\214,糖果纪念碑\215,糖果海隧道\)",
    R"(=彼得大道-13|\22,彼得大道\29,福尔摩斯事务所\57,宠物医院\23,爱心教堂\24,智慧出版社\133,睡美人之书\25,星野银行\73,夜影回路\74,黑光密道\75,微光实验室\)",
    R"(=皇家研究院-15|\8,皇家研究院\9,实验工坊\172,皇家发明仓库\10,奇妙屋\172,皇家发明仓库\56,艾美特山岭\11,占星台\)",
    R"(=威廉古堡-16|\88,迷雾之森\279,迷之沙漠\281,法老王墓穴\280,黄金墓室\89,威廉古堡花园\92,威廉古堡露台\90,威廉古堡大厅\91,威廉古堡内厅\93,威廉古堡密室\167,冷月仓库\169,冷月武器库\168,冷月岭\)",
    R"(=雷霆峡谷-17|\59,雷霆入口\282,青龙神殿\131,雷霆禁地\60,雷霆走廊\154,雷电迷踪\61,雷霆之渊\)",
    R"(=远古之地-18|\327,荒之沼地\328,真梦之园\329,审判之庭\331,黑河彼端\332,遗忘深林\333,暮光遗迹\334,熔岩高地\)",
    R"(=王国城堡-19|\13,王国城堡\120,外交使馆\14,城堡大厅\99,宴会厅\101,城堡露台\194,舞会厅\)",
    R"(=活动街-20|\119,活动街\128,山姆大叔的农庄\11000,农场\10000,家园\)",
    R"(=魔法学院-21|\5,魔法学院\6,教学楼\134,魔法密林\156,时之密道\157,禁忌的书房\)",
    R"(=维苏威火山-22|\52,维苏威火山口\53,维苏威地壳\54,维苏威地幔\55,维苏威地心\)",
    R"(=宠物园-23|\18,宠物园\97,宠物农庄\130,蛋内世界\33,索米亚草原\34,普拉塔草原\158,巨石阵\200,巨石水晶台\161,巨石残垣\)",
    R"(=商店街-24|\1,商店街\118,月牙桥\50,宠物道具店\135,安妮的幻境\2,皮卡服装店\171,服装店二楼\4,博得材料屋\)",
    R"(=体育馆-25|\12,体育场\174,星野号甲板\173,星野号储物仓\176,星野号驾驶舱\16,主题乐园\102,绿野擂台\58,特鲁米小径\325,王者之地\)",
    R"(=朗伊尔城-26|\263,梦想广场\262,星之泉\249,朗伊尔之门\)",
    R"(=钛晶战舰-27|\139,钛晶魔法台\268,中央控制室\269,技术研究室\271,机械合体室\270,队员休息室\)",
    R"(=雪人谷-28|\17,雪人谷\285,圣诞小屋\44,怀特冰川\45,怀特冰山\126,晶晶雪域\100,白落落村\46,怀特峰\)",
    R"(=高黎贡山-29|\179,高黎贡门廊\183,高黎贡山道\185,同心山顶\203,同心树屋\)",
    R"(=暗黑基地-30|\141,暗黑岭\202,暗黑溶洞\132,孵蛋基地\143,暗黑魔法学院\142,暗黑宠物基地\)",
    R"(=其他-1|)",
};

// The pieces between separators; a separator is only found on a character boundary, so the
// second byte of a two-byte character never splits a name.
std::vector<Text> SplitAt(std::string_view text, std::string_view separator) {
    std::vector<Text> pieces;
    // Positions count from 1 and 0 means not found, hence the start - 1 in each substr. For "a,b"
    // the comma is found at 2, giving "a", and the rest is taken from 3.
    int start = 1;
    for (;;) {
        const int found = FindText(text, separator, start, true);
        // The remainder is added even when it is empty, so the result has at least one piece, and
        // a text ending in the separator gets an empty last piece.
        if (found == 0) {
            pieces.emplace_back(text.substr(static_cast<std::size_t>(start - 1)));
            return pieces;
        }
        pieces.emplace_back(text.substr(static_cast<std::size_t>(start - 1),
                                        static_cast<std::size_t>(found - start)));
        // Stepping over the whole separator, two characters for CR LF, keeps the next search from
        // finding the same one again.
        start = found + static_cast<int>(separator.size());
    }
}

} // namespace

// The table is built on the first call, and that initialization is thread-safe. The reference
// stays valid until the program ends.
const Text& RegionTableText() {
    static const Text table = [] {
        Text text;
        // The array length is fixed by kRegionCount: with fewer lines than that the code still
        // compiles and the table ends in blank lines, so the constant and the lines must change
        // together.
        for (std::size_t i = 0; i < kRegionLines.size(); ++i) {
            // The break goes before each line but the first, so splitting the table gives no empty
            // line at the end.
            if (i > 0)
                text += "\r\n";
            text += GbkFromUtf8(kRegionLines[i]);
        }
        return text;
    }();
    return table;
}

// A line's position is not the number written in it: the first line carries 14 and the last one 1.
std::vector<Text> SplitRegionTable(std::string_view tableText) {
    return SplitAt(tableText, "\r\n");
}

// The name ends at the first hyphen, so a region name must not contain one itself.
Text RegionName(std::string_view regionLine) {
    return TextBetween(regionLine, "=", "-");
}

std::vector<RegionMap> RegionMaps(std::string_view regionLine) {
    std::vector<Text> pieces = SplitAt(regionLine, "\\");
    // Many lines end in a backslash, which leaves an empty piece behind the last map.
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    std::vector<RegionMap> maps;
    // Piece 0 is the head of the line, such as "=竞技场-14|", and not a map. A line with nothing
    // else, like the last one of the table, gives an empty list.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::vector<Text> parts = SplitAt(pieces[i], ",");
        if (parts.size() < 2)
            continue;
        // "190,VIP广场" becomes id 190 and name VIP广场. Anything after a second comma would be lost.
        // Repeated ids are kept, so an id does not identify a single entry.
        maps.push_back({parts[0], parts[1]});
    }
    return maps;
}

Text RegionMapSlotText(const RegionMap& map) {
    return ConcatTexts(GBK("序号："), map.id, GBK(" | 地图："), map.name);
}

// The id ends at the space before the bar: "序号：190 | 地图：VIP广场" gives 190.
Text MapIdOfSlotText(std::string_view slotText) {
    return TextBetween(slotText, GBK("序号："), " ");
}

} // namespace xy
