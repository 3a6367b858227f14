#pragma once

// The demo's pictures of the pet bag window: the six pets with their pictures and the first one's
// details, then the window widened with the replacement candidates.

#include <QString>

#include <functional>

class QWidget;

namespace xy::ui {
class WindowRegistry;
}

namespace xy::app {

// Presses "宠物背包", waits for the six pictures, saves "pet-bag-window"; presses "替换技能",
// waits for the candidates, saves "pet-bag-candidates", narrows the window again and calls done.
// Gives up after a few seconds at any step and saves what is there.
void CapturePetBag(ui::WindowRegistry& windows, std::function<void(QWidget*, const QString&)> save,
                   std::function<void()> done);

} // namespace xy::app
