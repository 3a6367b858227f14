#pragma once

// The map window's lists: the world map of 30 regions in jlscd2 and jlscd3, the maps of the chosen
// region in jlscd4, and travel to the map whose slot the player clicks. The map model holds the
// regions and the chosen region's maps; the window shows them.

#include "game/run_context.h"
#include "models/map_model.h"
#include "session/status_log.h"

#include <QObject>

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::controllers {

class MapController : public QObject {
    Q_OBJECT
public:
    // Hooks into the map window's created event; everything given must outlive this controller.
    MapController(MapModel& model, ui::WindowRegistry& windows, RunContext& ctx, StatusLog& log,
                  QObject* parent = nullptr);

    // Region 1 … 30 becomes the chosen one, and jlscd4 shows its maps (at most its first 16).
    void ShowRegion(int region);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void ShowMaps();
    void TravelToSlot(int slot);

    MapModel& m_model;
    ui::WindowRegistry& m_windows;
    RunContext& m_ctx;
    StatusLog& m_log;
};

} // namespace xy::controllers
