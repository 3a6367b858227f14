#pragma once

// A continuation after a pause of the game's clock: the rest of a handler runs from the event
// loop once the time has passed, instead of the handler waiting in a nested loop. The context
// object owns the continuation: when it is gone first, the continuation never runs.
//
//   SendStorePet(sender, slot);
//   RunLater(300, this, [this] { RequestWarehouseList(m_ctx.sender); });

#include "util/delay.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <utility>

namespace xy {

template <typename Continuation>
void RunLater(int milliseconds, const QObject* context, Continuation&& continuation) {
    // Precise, and rounded up to whole milliseconds: never earlier than the pause.
    QTimer::singleShot(std::chrono::milliseconds(ScaledMs(milliseconds)), Qt::PreciseTimer, context,
                       std::forward<Continuation>(continuation));
}

} // namespace xy
