#pragma once

// The map window "地图界面 ": the world map in two item lists of regions (jlscd2,
// jlscd3) and the maps of the chosen region (jlscd4), filled by map travel. Its
// position lives in 3.ini and 4.ini.

#include "client_window.h"

namespace xy::ui {

class ItemList;

class MapWindow : public ClientWindow {
    Q_OBJECT
public:
    static constexpr int kSlots = 16;

    explicit MapWindow(PositionStore* positions, QWidget* parent = nullptr);

    ItemList* WorldListLeft() const { return m_left; }   // jlscd2: regions 1 to 15
    ItemList* WorldListRight() const { return m_right; } // jlscd3: regions 16 to 30
    ItemList* RegionList() const { return m_region; }    // jlscd4: the maps of a region

private:
    ItemList* m_left = nullptr;
    ItemList* m_right = nullptr;
    ItemList* m_region = nullptr;
};

} // namespace xy::ui
