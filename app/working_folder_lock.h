#pragma once

// One client per working folder: two clients on one folder would overwrite each other's
// settings and the last to close would win every file. The lock file names the process that
// holds it; a lock left behind by a client that crashed is taken over. A lock that cannot be made
// at all (a read-only folder, something else in the lock file's place) is no other client: the
// client then plays on without it.

#include <QLockFile>
#include <QString>
#include <QStringList>

namespace xy::app {

class WorkingFolderLock {
public:
    enum class State {
        Held,        // this client holds the folder
        InUse,       // a living client holds it
        Unavailable, // no lock can be made here; see Problem
    };

    // Tries to lock the folder (which must exist) at once; see GetState.
    explicit WorkingFolderLock(const QString& root);

    State GetState() const { return m_state; }
    // Whether this client holds the folder.
    bool Locked() const { return m_state == State::Held; }
    // Why no lock could be made, for the status log; empty unless Unavailable.
    const QString& Problem() const { return m_problem; }

private:
    QLockFile m_lock;
    State m_state = State::Unavailable;
    QString m_problem;
};

// What the player is told when another client holds the folder.
QString WorkingFolderInUseMessage(const QString& root);

// The status log's lines for a client that plays on without the lock: why, and what of the
// folder will not be kept when nothing can be written there (the statistics say so themselves).
QStringList UnlockedFolderLines(const WorkingFolderLock& lock, const QString& root);

} // namespace xy::app
