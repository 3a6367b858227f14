#pragma once

// The demo's pictures of the wild battle loop: the "刷野" window while its loop runs and the main
// window's status log after a few battles.

#include "game/run_context.h"
#include "models/wild_battle_model.h"

#include <QString>

#include <functional>

class QWidget;

namespace xy::ui {
class WindowRegistry;
}

namespace xy::app {

// Opens "刷野" with the main window's button, waits for the scene's monsters and the first pet's
// skills, chooses the first of each and presses "开    始"; once the loop has fought three
// battles (on a clock twenty times faster) saves "wild-battle-window-running" and
// "main-window-battle-log", calls whileRunning (other pictures of the running loop), presses the
// button again and calls done when the loop has stopped. Gives up waiting after a while at any
// step and saves what is there. The loop's state is read from model, never from the window.
void CaptureWildBattle(ui::WindowRegistry& windows, RunContext& ctx, const WildBattleModel& model,
                       std::function<void(QWidget*, const QString&)> save,
                       std::function<void()> done, std::function<void()> whileRunning = {});

} // namespace xy::app
