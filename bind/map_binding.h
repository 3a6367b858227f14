#pragma once

// The map window over play's MapController: it shows the world's regions and the chosen region's
// maps, and its clicks go to the controller.

#include <QObject>

namespace xy {
class MapModel;
}

namespace xy::play {
class MapController;
}

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::bind {

class MapBinding : public QObject {
    Q_OBJECT
public:
    // All three must outlive this binding; it hooks into the map window's created event.
    MapBinding(play::MapController& map, MapModel& model, ui::WindowRegistry& windows,
               QObject* parent = nullptr);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void ShowMaps();

    play::MapController& m_map;
    MapModel& m_model;
    ui::WindowRegistry& m_windows;
};

} // namespace xy::bind
