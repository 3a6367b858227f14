#pragma once

// The window "急速刷级[选择]" over the temple methods: its list shows the model's method,
// whoever chose it, its caption follows the run switch, its messages open over it; it reports the
// player's choice to the model and the start and help clicks to the loop.
//
//   play::FastLevellingController fast(ctx, model, log);
//   bind::FastLevellingBinding binding(fast, windows);   // after the loop, before its window opens

#include "models/loop_state.h"

#include <QObject>

namespace xy {
class FastLevellingModel;
}

namespace xy::play {
class FastLevellingController;
}

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::bind {

class FastLevellingBinding : public QObject {
    Q_OBJECT
public:
    // Both must outlive this binding; window thread.
    FastLevellingBinding(play::FastLevellingController& loop, ui::WindowRegistry& windows,
                         QObject* parent = nullptr);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void ShowPhase(LoopState::Phase phase);
    void ShowMessage(const QString& text);

    play::FastLevellingController& m_loop;
    FastLevellingModel& m_model;
    ui::WindowRegistry& m_windows;
};

} // namespace xy::bind
