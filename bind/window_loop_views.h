#pragma once

// The loops' views as the windows show them: the main window's buttons 刷野, 急速刷级 and 刷学分
// and the windows they open, for a start made without a click (play/loop_starter.h).

#include "play/loop_starter.h"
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

// The client's one starter with the windows as its views.
class WindowLoopStarter {
public:
    // Everything given must outlive this.
    WindowLoopStarter(ui::WindowRegistry& windows, RunContext& ctx, StatusLog& log,
                      play::LoopStarter::Loops loops)
        : m_views(windows), m_starter(m_views, ctx, log, loops) {}

    play::LoopStarter& Starter() { return m_starter; }

private:
    WindowLoopViews m_views;
    play::LoopStarter m_starter;
};

} // namespace xy::bind
