/*
 * Splits the region table once, then rebuilds the map list on each region choice. Slot texts and
 * map numbers both come from that list, so a slot index means the same map in either.
 */
#include "map_model.h"

#include "util/gbk.h"

namespace xy {

MapModel::MapModel(QObject* parent)
    : QObject(parent), m_regions(SplitRegionTable(RegionTableText())) {}

QStringList MapModel::RegionNames() const {
    QStringList names;
    for (const Text& line : m_regions)
        names << QStringFromGbk(RegionName(line));
    return names;
}

void MapModel::ChooseRegion(int region) {
    m_maps.clear();
    const bool known = region >= 1 && static_cast<std::size_t>(region) <= m_regions.size();
    m_region = known ? region : 0;
    if (known) {
        m_maps = RegionMaps(m_regions[static_cast<std::size_t>(region - 1)]);
        if (m_maps.size() > kMapSlots)
            m_maps.resize(kMapSlots);
    }
    Q_EMIT regionChanged();
}

QStringList MapModel::MapSlotTexts() const {
    QStringList texts;
    for (const RegionMap& map : m_maps)
        texts << QStringFromGbk(RegionMapSlotText(map));
    return texts;
}

Text MapModel::MapIdAt(int slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < m_maps.size()
               ? m_maps[static_cast<std::size_t>(slot)].id
               : Text();
}

} // namespace xy
