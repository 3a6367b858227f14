#pragma once

// 当前状态 (the main window's 标签3) shows what the status log says the client does now: the
// text the window is made with, and every change after.
//
//   ShowActivityInMainWindow(log, windows);   // once, before the main window opens

namespace xy {
class StatusLog;
}

namespace xy::ui {
class WindowRegistry;
}

namespace xy::bind {

// Both must outlive each other's use: the connection ends with the registry.
void ShowActivityInMainWindow(StatusLog& log, ui::WindowRegistry& windows);

} // namespace xy::bind
