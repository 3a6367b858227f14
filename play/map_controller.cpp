/*
 * Passes view events to the map model and slot clicks to travel; a slot is looked up in the region
 * the model holds at the click, the last one chosen.
 */
#include "map_controller.h"

#include "session/map_travel.h"

namespace xy::play {

MapController::MapController(MapModel& model, RunContext& ctx, StatusLog& log, QObject* parent)
    : QObject(parent), m_model(model), m_ctx(ctx), m_log(log) {}

void MapController::ViewOpened() {
    m_model.ChooseRegion(0);
}

void MapController::ShowRegion(int region) {
    m_model.ChooseRegion(region);
}

void MapController::TravelToSlot(int slot) {
    const Text mapId = m_model.MapIdAt(slot);
    if (mapId.empty())
        return;
    TravelToMap(m_ctx, m_log, mapId);
}

} // namespace xy::play
