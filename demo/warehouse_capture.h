#pragma once

// The demo's picture of the warehouse window: opened with the main window's button, its rows
// listed and the first stored pet viewed.

#include <QString>

#include <functional>

class QWidget;

namespace xy::ui {
class WindowRegistry;
}

namespace xy::app {

// Presses "仓库", waits for the rows, views the first pet and waits for its skills, then saves
// the window as "warehouse-window" and calls done. Gives up after a few seconds at any step and
// saves what is there.
void CaptureWarehouse(ui::WindowRegistry& windows,
                      std::function<void(QWidget*, const QString&)> save,
                      std::function<void()> done);

} // namespace xy::app
