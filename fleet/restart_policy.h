#pragma once

// When the fleet starts an account's client again after it ended by itself, as the service unit
// does (dist/systemd): not after an end that another start cannot mend (a wrong command line or
// folder 2, the login refused 4, a sign-in that needs a person 6, a new version to install 7),
// nor after a clean end (0); otherwise after a wait that doubles with each quick restart, and at
// most kStartBurst starts in kStartWindowMs, after which the account counts as failed.
//
//   RestartPolicy policy;
//   policy.NoteStart(now);
//   const RestartPolicy::Decision next = policy.AfterEnd(exitCode, crashed, now);

#include <QtGlobal>

#include <deque>

namespace xy::fleet {

class RestartPolicy {
public:
    static constexpr int kStartBurst = 5;
    static constexpr qint64 kStartWindowMs = 10 * 60 * 1000;
    static constexpr qint64 kFirstWaitMs = 30'000;
    static constexpr qint64 kLongestWaitMs = 5 * 60 * 1000;

    enum class Verdict {
        Restart, // after waitMs
        Stay,    // ended for good: nothing to mend by starting again
        Failed,  // kStartBurst starts within kStartWindowMs: given up
    };
    struct Decision {
        Verdict verdict = Verdict::Stay;
        qint64 waitMs = 0;
    };

    // Every start of the client, the first included, at the time given (milliseconds).
    void NoteStart(qint64 nowMs);
    Decision AfterEnd(int exitCode, bool crashed, qint64 nowMs);
    // Where several fleets share the folders, a folder in use (3) is most likely being handed
    // over by another fleet that has yet to end its client: looked at again soon, and that start,
    // which never played, not counted.
    static constexpr qint64 kHandOverWaitMs = 5'000;
    Decision WhileHandedOver();
    // A start asked for by a person begins a fresh count.
    void Reset();

    // Whether an exit code says that another start cannot mend what ended the client.
    static bool Final(int exitCode);

private:
    std::deque<qint64> m_starts;
};

} // namespace xy::fleet
