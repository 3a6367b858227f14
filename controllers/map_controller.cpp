/*
 * Fills the map window from the model and turns its clicks into travel. A region click only
 * changes the model, whose regionChanged signal brings the maps back through ShowMaps; a map click
 * is resolved to an id by the model and passed to TravelToMap.
 */
#include "map_controller.h"

#include "session/map_travel.h"
#include "ui/map_window.h"
#include "ui/window_registry.h"

namespace xy::controllers {

MapController::MapController(MapModel& model, ui::WindowRegistry& windows, RunContext& ctx,
                             StatusLog& log, QObject* parent)
    : QObject(parent), m_model(model), m_windows(windows), m_ctx(ctx), m_log(log) {
    connect(&windows, &ui::WindowRegistry::windowCreated, this, &MapController::OnWindowCreated);
    connect(&m_model, &MapModel::regionChanged, this, &MapController::ShowMaps);
}

void MapController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Map)
        return;
    auto* map = static_cast<ui::MapWindow*>(window);
    map->ShowWorld(m_model.RegionNames());
    // A new window starts with no region chosen.
    m_model.ChooseRegion(0);
    connect(map, &ui::MapWindow::regionChosen, this, &MapController::ShowRegion);
    connect(map, &ui::MapWindow::mapChosen, this, &MapController::TravelToSlot);
}

void MapController::ShowRegion(int region) {
    m_model.ChooseRegion(region);
}

void MapController::ShowMaps() {
    if (ui::MapWindow* window = m_windows.Map())
        window->ShowRegionMaps(m_model.MapSlotTexts());
}

// The slot is looked up in the region chosen now; one without a map gives an empty id, and the
// click is ignored.
void MapController::TravelToSlot(int slot) {
    const Text mapId = m_model.MapIdAt(slot);
    if (mapId.empty())
        return;
    TravelToMap(m_ctx, m_log, mapId);
}

} // namespace xy::controllers
