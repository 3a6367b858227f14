#pragma once

// The demo's picture of a reconnection: the main window's status log after the server has
// dropped the connection in the middle of the wild battle loop, the client has reconnected and
// the loop fights again.

#include "game/run_context.h"
#include "models/wild_battle_model.h"

#include <QString>

#include <functional>

class QWidget;

namespace xy::ui {
class WindowRegistry;
}

namespace xy::app {

// Starts the "刷野" loop again (its window already holds a choice) on the faster clock, waits for
// "重新连接成功" in the status log and two more battles, saves "reconnect-status-log" and stops the
// loop. Gives up waiting after a while and saves what is there; does nothing when "刷野" is gone
// or reconnection is off.
void CaptureReconnection(ui::WindowRegistry& windows, RunContext& ctx, const WildBattleModel& model,
                         bool reconnectionOn, std::function<void(QWidget*, const QString&)> save,
                         std::function<void()> done);

} // namespace xy::app
