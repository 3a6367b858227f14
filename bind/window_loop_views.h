#pragma once

// The loops' views as the windows show them: the main window's buttons 刷野, 急速刷级 and 刷学分
// and the windows they open, for a start made without a click (play/loop_starter.h).

#include "play/loop_views.h"

namespace xy::ui {
class WindowRegistry;
}

namespace xy::bind {

class WindowLoopViews : public play::LoopViews {
public:
    // windows must outlive this.
    explicit WindowLoopViews(ui::WindowRegistry& windows) : m_windows(windows) {}

    bool MainShown() const override;
    bool LoopOpen(plan::TaskKind kind) const override;
    void OpenLoop(plan::TaskKind kind) override;

private:
    ui::WindowRegistry& m_windows;
};

} // namespace xy::bind
