/*
 * Keeps the times of recent starts and derives from their number whether and when to start again.
 * The count is right only if NoteStart is called for each start before AfterEnd judges its end.
 */
#include "restart_policy.h"

#include "util/exit_codes.h"

#include <algorithm>

namespace xy::fleet {

bool RestartPolicy::Final(int exitCode) {
    switch (exitCode) {
    case ExitUsage:
    case ExitLoginRefused:
    case ExitSignInNeeded:
    case ExitUpdateNeeded:
        return true;
    default:
        return false;
    }
}

void RestartPolicy::NoteStart(qint64 nowMs) {
    m_starts.push_back(nowMs);
}

RestartPolicy::Decision RestartPolicy::AfterEnd(int exitCode, bool crashed, qint64 nowMs) {
    // After a crash the exit code is ignored.
    if (!crashed && (exitCode == ExitOk || Final(exitCode)))
        return {Verdict::Stay, 0};
    while (!m_starts.empty() && nowMs - m_starts.front() >= kStartWindowMs)
        m_starts.pop_front();
    const int recent = static_cast<int>(m_starts.size());
    if (recent >= kStartBurst)
        return {Verdict::Failed, 0};
    // One start in the window waits the first wait, each further one twice the one before.
    const int doublings = std::max(0, recent - 1);
    // One to four recent starts wait 30, 60, 120 and 240 seconds; a fifth has already returned
    // Failed above.
    const qint64 wait = std::min(kLongestWaitMs, kFirstWaitMs << doublings);
    return {Verdict::Restart, wait};
}

RestartPolicy::Decision RestartPolicy::WhileHandedOver() {
    // Takes back the latest NoteStart, so it must belong to the start that just ended.
    if (!m_starts.empty())
        m_starts.pop_back();
    return {Verdict::Restart, kHandOverWaitMs};
}

void RestartPolicy::Reset() {
    m_starts.clear();
}

} // namespace xy::fleet
