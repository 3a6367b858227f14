#include "activity_binding.h"

#include "session/status_log.h"
#include "ui/main_window.h"
#include "ui/window_registry.h"

namespace xy::bind {

void ShowActivityInMainWindow(StatusLog& log, ui::WindowRegistry& windows) {
    QObject::connect(&windows, &ui::WindowRegistry::windowCreated, &log,
                     [&log](ui::WindowKind kind, ui::ClientWindow* window) {
                         if (kind == ui::WindowKind::Main)
                             static_cast<ui::MainWindow*>(window)->ShowActivity(log.Activity());
                     });
    QObject::connect(&log, &StatusLog::activityChanged, &windows, [&windows](const QString& text) {
        if (ui::MainWindow* main = windows.Main())
            main->ShowActivity(text);
    });
    if (ui::MainWindow* main = windows.Main())
        main->ShowActivity(log.Activity());
}

} // namespace xy::bind
