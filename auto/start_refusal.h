#pragma once

// A loop started while the zone connection is down would wait without a word for a connection
// that may never come back (reconnection is off by default): the start is refused instead, with a
// line in the status log, and the start button keeps its start caption. Once the client is logged
// in again (a reconnection, "重新连接成功") a start goes ahead as usual.
//
//   if (RefuseStartWhileDisconnected(ctx.automation, log))
//       return;                       // before the caption or anything else changes

#include "game/records.h"
#include "session/status_log.h"

namespace xy {

// True when the connection is down: the line "与服务器的连接已断开，无法开始" is logged and the
// caller starts nothing.
bool RefuseStartWhileDisconnected(const AutomationState& automation, StatusLog& log);

} // namespace xy
