#pragma once

// What a client does about its own stalls, by the health rule: the first stall restarts the loop
// with what ran, a second within kStallWindow makes a new connection, a third ends the client
// (with ExitStalled) so that its service manager starts it afresh. After each cure the loop is
// given its full allowance again before it can count as stalled once more.
//
//   StallCounter counter;
//   switch (counter.Look(status, WallClockNow())) { case StallCure::RestartLoop: … }

#include "control/control_protocol.h"
#include "control/health_rule.h"

#include <QDateTime>
#include <QList>

#include <chrono>

namespace xy::control {

enum class StallCure { None, RestartLoop, Reconnect, End };

inline constexpr std::chrono::minutes kStallWindow{30};

class StallCounter {
public:
    // One look at the client's status now: the cure to make, if any.
    StallCure Look(const Status& status, const QDateTime& now);
    // The verdict of the last look (what a log line says of the stall).
    const HealthVerdict& LastVerdict() const { return m_verdict; }
    // Stalls within the window, this one included.
    qsizetype RecentStalls() const { return m_stalls.size(); }

private:
    QList<QDateTime> m_stalls;
    QDateTime m_curedAt;
    HealthVerdict m_verdict;
};

} // namespace xy::control
