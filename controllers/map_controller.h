#pragma once

// The map window's lists: the world map of 30 regions in jlscd2 and jlscd3, the maps of the chosen
// region in jlscd4, and travel to the map whose slot the player clicks.

#include "game/run_context.h"
#include "session/status_log.h"

#include <QObject>

#include <vector>

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
class MapWindow;
enum class WindowKind;
} // namespace xy::ui

namespace xy::app {

class MapController : public QObject {
    Q_OBJECT
public:
    // Hooks into the map window's created event; everything given must outlive the wiring.
    MapController(ui::WindowRegistry& windows, RunContext& ctx, StatusLog& log,
                  QObject* parent = nullptr);

    // Fills jlscd4 with the maps of region 1 … 30 (at most its first 16).
    void ShowRegion(ui::MapWindow* window, int region);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void FillWorldLists(ui::MapWindow* window);
    void OnWorldListClicked(ui::MapWindow* window, int firstRegion, int slot);
    void OnRegionListClicked(ui::MapWindow* window, int slot);

    RunContext& m_ctx;
    StatusLog& m_log;
    std::vector<Text> m_regions;
};

} // namespace xy::app
