#pragma once

// The demo's pictures of the automation: the fast levelling window with a method running, and
// the credit window with its totals and progress after a farming cycle.

#include <QString>

#include <functional>

class QWidget;

namespace xy::ui {
class WindowRegistry;
}

namespace xy::app {

// Starts the third temple method and credit farming with the windows' own buttons, on a clock
// twenty times faster so that a 38-second cycle passes in two seconds, and saves
// "fast-levelling-running", "main-window-fast-levelling" and "credit-window-farming". Both loops
// are stopped again before done is called. Gives up waiting after a few seconds at any step and
// saves what is there.
void CaptureAutomation(ui::WindowRegistry& windows,
                       std::function<void(QWidget*, const QString&)> save,
                       std::function<void()> done);

} // namespace xy::app
