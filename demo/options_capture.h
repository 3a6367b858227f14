#pragma once

// The demo's pictures of the 选项 window: one of each page when it has pages ("options-window-1"
// …), else one of the window ("options-window").

#include <QString>

#include <functional>

class QWidget;

namespace xy::controllers {
class OptionsWindowController;
}

namespace xy::app {

// Opens the window with the options in force, saves its pictures, closes it without saving, then
// calls done.
void CaptureOptions(controllers::OptionsWindowController& options,
                    std::function<void(QWidget*, const QString&)> save, std::function<void()> done);

} // namespace xy::app
