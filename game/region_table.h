#pragma once

// The built-in region table of the map window: 30 regions of the world map, each with the maps
// that the region map lists. One GBK text, a line per region separated by CR LF:
// "=" + region name + "-" + region number + "|", then per map "\" + map id + "," + map name.

#include "util/text.h"

#include <string_view>
#include <vector>

namespace xy {

inline constexpr int kRegionCount = 30;

struct RegionMap {
    Text id;   // the map number in decimal
    Text name; // GBK
};

// The table as it is built in (GBK, CR LF between lines, no line end after the last).
const Text& RegionTableText();

// The table's lines, region 1 first.
std::vector<Text> SplitRegionTable(std::string_view tableText);

// The name between the first "=" and the next "-" of a region line.
Text RegionName(std::string_view regionLine);

// The maps of a region line, in the order listed; a piece without a comma is no map.
std::vector<RegionMap> RegionMaps(std::string_view regionLine);

// "序号：" + id + " | 地图：" + name: a map's slot in the region map list.
Text RegionMapSlotText(const RegionMap& map);

// The map id of such a slot text; empty for an empty slot.
Text MapIdOfSlotText(std::string_view slotText);

} // namespace xy
