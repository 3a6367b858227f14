/*
 * Turns repeated looks at the status into escalating cures: each stalled verdict is recorded with
 * its time, and the count still inside the window picks the step.
 */
#include "stall_cure.h"

namespace xy::control {

StallCure StallCounter::Look(const Status& status, const QDateTime& now) {
    Status seen = status;
    // A cure starts the loop's allowance again, as a fresh start would.
    if (m_curedAt.isValid() && (!seen.loopSince.isValid() || seen.loopSince < m_curedAt))
        seen.loopSince = m_curedAt;
    m_verdict = JudgeHealth(&seen, now);
    if (m_verdict.health != Health::Stalled)
        return StallCure::None;
    const QDateTime windowStart =
        now.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(kStallWindow).count());
    // With stalls at minutes 0 and 10, one at minute 35 drops the first and leaves two, so it
    // gives Reconnect, not End.
    while (!m_stalls.isEmpty() && m_stalls.first() < windowStart)
        m_stalls.removeFirst();
    m_stalls.append(now);
    m_curedAt = now;
    switch (m_stalls.size()) {
    case 1:
        return StallCure::RestartLoop;
    case 2:
        return StallCure::Reconnect;
    default:
        return StallCure::End;
    }
}

} // namespace xy::control
