#include "window_loop_views.h"

#include "ui/client_window.h"
#include "ui/window_registry.h"

namespace xy::bind {

namespace {

ui::WindowKind WindowOf(plan::TaskKind kind) {
    switch (kind) {
    case plan::TaskKind::Wild:
        return ui::WindowKind::WildBattle;
    case plan::TaskKind::Temple:
        return ui::WindowKind::FastLevelling;
    case plan::TaskKind::Credit:
        return ui::WindowKind::Credit;
    }
    return ui::WindowKind::WildBattle;
}

} // namespace

bool WindowLoopViews::MainShown() const {
    return m_windows.Main() != nullptr;
}

bool WindowLoopViews::LoopOpen(plan::TaskKind kind) const {
    return m_windows.Window(WindowOf(kind)) != nullptr;
}

void WindowLoopViews::OpenLoop(plan::TaskKind kind) {
    const ui::WindowKind window = WindowOf(kind);
    ui::ClientWindow* shown = m_windows.Window(window);
    if (shown == nullptr || !shown->isVisible())
        m_windows.PressToolButton(window);
}

} // namespace xy::bind
