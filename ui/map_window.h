#pragma once

// The map window "地图界面 ": the world map in two item lists of regions (jlscd2,
// jlscd3) and the maps of the chosen region (jlscd4). It shows the regions and maps it is handed
// and reports the region and the map the player clicks. Its position lives in 3.ini and 4.ini.

#include "client_window.h"

#include <QStringList>

namespace xy::ui {

class ItemList;

class MapWindow : public ClientWindow {
    Q_OBJECT
public:
    static constexpr int kSlots = 16;
    static constexpr int kRegionsPerList = 15;

    explicit MapWindow(PositionStore* positions, QWidget* parent = nullptr);

    ItemList* WorldListLeft() const { return m_left; }   // jlscd2: regions 1 to 15
    ItemList* WorldListRight() const { return m_right; } // jlscd3: regions 16 to 30
    ItemList* RegionList() const { return m_region; }    // jlscd4: the maps of a region

    // The regions' names, region 1 first: 1 to 15 on the left, 16 to 30 on the right.
    void ShowWorld(const QStringList& regionNames);
    // The maps of the chosen region, one slot each; the other slots are emptied.
    void ShowRegionMaps(const QStringList& slotTexts);

Q_SIGNALS:
    // A click on a region of the world map, 1 … 30.
    void regionChosen(int region);
    // A click on a slot of the region map, empty or not.
    void mapChosen(int slot);

private:
    void OnWorldListClicked(int firstRegion, int slot);

    ItemList* m_left = nullptr;
    ItemList* m_right = nullptr;
    ItemList* m_region = nullptr;
};

} // namespace xy::ui
