#pragma once

// The map's lists: the world map of 30 regions, the maps of the chosen region, and travel to the
// map whose slot the player clicks. The map model holds the regions and the chosen region's maps;
// a window shows them.

#include "game/run_context.h"
#include "models/map_model.h"
#include "session/status_log.h"

#include <QObject>

namespace xy::play {

class MapController : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this controller.
    MapController(MapModel& model, RunContext& ctx, StatusLog& log, QObject* parent = nullptr);

    // A new view of the map starts with no region chosen.
    void ViewOpened();
    // Region 1 … 30 becomes the chosen one, and the model lists its maps (at most its first 16).
    void ShowRegion(int region);
    // Travel to the map of the chosen region's slot; nothing for an empty slot.
    void TravelToSlot(int slot);

private:
    MapModel& m_model;
    RunContext& m_ctx;
    StatusLog& m_log;
};

} // namespace xy::play
