#pragma once

// The window "刷野" over the wild battle loop: it shows the model's slots, its choice and the
// loop's phase (the caption follows the run switch at once, the choices stay locked until the
// battle in progress has finished), and reports the player's choices to the model and the start
// click to the loop.
//
//   play::WildBattleController wild(ctx, model, log);
//   bind::WildBattleBinding binding(wild, windows);   // after the loop, before its window opens

#include "models/loop_state.h"

#include <QObject>

namespace xy {
class WildBattleModel;
}

namespace xy::play {
class WildBattleController;
}

namespace xy::ui {
class ClientWindow;
class WildBattleWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::bind {

class WildBattleBinding : public QObject {
    Q_OBJECT
public:
    // Both must outlive this binding; window thread.
    WildBattleBinding(play::WildBattleController& loop, ui::WindowRegistry& windows,
                      QObject* parent = nullptr);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void ShowSlots();
    void ShowChoice();
    void ShowPhase(LoopState::Phase phase);

    play::WildBattleController& m_loop;
    WildBattleModel& m_model;
    ui::WildBattleWindow* m_window = nullptr; // the window that shows the model, while it exists
};

} // namespace xy::bind
