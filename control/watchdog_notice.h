#pragma once

// What the client tells its service manager at each look at itself, by the health rule:
//   READY=1     the first time it is logged in, or waits for the game to open (a start in closed
//               hours has started well and may wait for hours)
//   WATCHDOG=1  only while healthy: a stalled loop or a frozen window thread lets the manager's
//               watchdog run out, and the manager restarts the client
//   STATUS=…    phase, loop and battles, as `systemctl status` shows them:
//               "已登录，刷野，战斗 41 场" or "停滞：刷野已 7 分 5 秒没有进展，战斗 41 场"

#include "control/control_protocol.h"
#include "control/health_rule.h"

#include <QByteArray>
#include <QString>

namespace xy::control {

// The STATUS= text, without "STATUS=" and without any line end.
QString ServiceStatusText(const Status& status, const HealthVerdict& verdict);

// The notice for this moment. ready says whether READY=1 has been told; it is set once it is.
QByteArray WatchdogNotice(const Status& status, const HealthVerdict& verdict, bool& ready);

} // namespace xy::control
