#include "map_binding.h"

#include "models/map_model.h"
#include "play/map_controller.h"
#include "ui/map_window.h"
#include "ui/window_registry.h"

namespace xy::bind {

MapBinding::MapBinding(play::MapController& map, MapModel& model, ui::WindowRegistry& windows,
                       QObject* parent)
    : QObject(parent), m_map(map), m_model(model), m_windows(windows) {
    connect(&windows, &ui::WindowRegistry::windowCreated, this, &MapBinding::OnWindowCreated);
    connect(&m_model, &MapModel::regionChanged, this, &MapBinding::ShowMaps);
}

void MapBinding::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Map)
        return;
    auto* map = static_cast<ui::MapWindow*>(window);
    map->ShowWorld(m_model.RegionNames());
    m_map.ViewOpened();
    connect(map, &ui::MapWindow::regionChosen, &m_map, &play::MapController::ShowRegion);
    connect(map, &ui::MapWindow::mapChosen, &m_map, &play::MapController::TravelToSlot);
}

void MapBinding::ShowMaps() {
    if (ui::MapWindow* window = m_windows.Map())
        window->ShowRegionMaps(m_model.MapSlotTexts());
}

} // namespace xy::bind
