#include "map_controller.h"

#include "game/region_table.h"
#include "session/map_travel.h"
#include "ui/controls/item_list.h"
#include "ui/map_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

namespace xy::app {

namespace {

// The empty last slot: making it current clears a list's choice.
constexpr int kNoChoice = ui::MapWindow::kSlots - 1;
constexpr int kRegionsPerList = 15;

} // namespace

MapController::MapController(ui::WindowRegistry& windows, RunContext& ctx, StatusLog& log,
                             QObject* parent)
    : QObject(parent), m_ctx(ctx), m_log(log) {
    connect(&windows, &ui::WindowRegistry::windowCreated, this, &MapController::OnWindowCreated);
}

void MapController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Map)
        return;
    auto* map = static_cast<ui::MapWindow*>(window);
    FillWorldLists(map);
    connect(map->WorldListLeft(), &ui::ItemList::slotClicked, this,
            [this, map](int slot) { OnWorldListClicked(map, 1, slot); });
    connect(map->WorldListRight(), &ui::ItemList::slotClicked, this,
            [this, map](int slot) { OnWorldListClicked(map, kRegionsPerList + 1, slot); });
    connect(map->RegionList(), &ui::ItemList::slotClicked, this,
            [this, map](int slot) { OnRegionListClicked(map, slot); });
}

void MapController::FillWorldLists(ui::MapWindow* window) {
    m_regions = SplitRegionTable(RegionTableText());
    for (int i = 0; i < kRegionsPerList; ++i) {
        const auto left = static_cast<std::size_t>(i);
        const auto right = static_cast<std::size_t>(i + kRegionsPerList);
        if (left < m_regions.size())
            window->WorldListLeft()->SetSlotText(i, QStringFromGbk(RegionName(m_regions[left])));
        if (right < m_regions.size())
            window->WorldListRight()->SetSlotText(i, QStringFromGbk(RegionName(m_regions[right])));
    }
}

void MapController::OnWorldListClicked(ui::MapWindow* window, int firstRegion, int slot) {
    ui::ItemList* other = firstRegion == 1 ? window->WorldListRight() : window->WorldListLeft();
    other->SetCurrentSlot(kNoChoice);
    window->RegionList()->SetCurrentSlot(kNoChoice);
    if (slot >= 0 && slot < kRegionsPerList)
        ShowRegion(window, firstRegion + slot);
}

void MapController::ShowRegion(ui::MapWindow* window, int region) {
    ui::ItemList* list = window->RegionList();
    for (int slot = 0; slot < ui::MapWindow::kSlots; ++slot)
        list->SetSlotText(slot, QString());
    if (region < 1 || static_cast<std::size_t>(region) > m_regions.size())
        return;
    const std::vector<RegionMap> maps = RegionMaps(m_regions[static_cast<std::size_t>(region - 1)]);
    // The list has 16 slots: a longer region shows its first 16 maps.
    for (std::size_t k = 0; k < maps.size(); ++k)
        list->SetSlotText(static_cast<int>(k), QStringFromGbk(RegionMapSlotText(maps[k])));
}

void MapController::OnRegionListClicked(ui::MapWindow* window, int slot) {
    const QString slotText = window->RegionList()->SlotText(slot);
    if (slotText.isEmpty())
        return;
    TravelToMap(m_ctx, m_log, MapIdOfSlotText(GbkFromQString(slotText)));
}

} // namespace xy::app
