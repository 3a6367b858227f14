#pragma once

// The map window's world: the 30 regions of the built-in region table, the region the player has
// chosen and its maps, each with the map number that travel takes. Window thread only.
//
//   MapModel map;
//   map.ChooseRegion(1);           // 竞技场: emits regionChanged()
//   Text id = map.MapIdAt(3);      // the fourth map's number, empty past its maps

#include "game/region_table.h"

#include <QObject>
#include <QStringList>

#include <vector>

namespace xy {

class MapModel : public QObject {
    Q_OBJECT
public:
    // The region list has 16 slots: a longer region offers its first 16 maps.
    static constexpr int kMapSlots = 16;

    explicit MapModel(QObject* parent = nullptr);

    // The regions' names, region 1 first.
    QStringList RegionNames() const;

    // Region 1 … 30; any other number chooses no region, which has no maps.
    void ChooseRegion(int region);
    int Region() const { return m_region; }
    // The chosen region's maps (at most kMapSlots) as the region list shows them.
    QStringList MapSlotTexts() const;
    // The number of the map in that slot of the region list; empty for a slot without a map.
    Text MapIdAt(int slot) const;

Q_SIGNALS:
    void regionChanged();

private:
    std::vector<Text> m_regions; // the table's lines
    int m_region = 0;
    std::vector<RegionMap> m_maps;
};

} // namespace xy
