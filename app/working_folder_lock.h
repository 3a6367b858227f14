#pragma once

// One client per working folder: two clients on one folder would overwrite each other's
// settings and the last to close would win every file. The folder is held by a kernel lock
// (flock) on the lock file, which the kernel lets go when the process ends in any way, kill -9
// included: a file left behind never blocks, whatever process id it names, and two processes
// can never hold it at once, also two containers that share the folder on one volume (on NFS
// the kernel turns it into a lock of the file server's). The file names the holder's process
// for a person who looks, and is removed when the holder ends normally. A lock that cannot be
// made at all (a read-only folder, something else in the lock file's place) is no other client:
// the client then plays on without it.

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

    // The lock file's name in the working folder.
    static QString FileName() { return QStringLiteral("xingye.lock"); }

    // Tries to lock the folder (which must exist) at once; see GetState.
    explicit WorkingFolderLock(const QString& root);
    // Lets the folder go: the file is removed, then the lock goes with its descriptor.
    ~WorkingFolderLock();
    WorkingFolderLock(const WorkingFolderLock&) = delete;
    WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

    State GetState() const { return m_state; }
    // Whether this client holds the folder.
    bool Locked() const { return m_state == State::Held; }
    // Why no lock could be made, for the status log; empty unless Unavailable.
    const QString& Problem() const { return m_problem; }

private:
    void TryLock();

    QString m_path;
    int m_fd = -1;
    bool m_removeAtEnd = false; // the file could be written, so it can be removed too
    State m_state = State::Unavailable;
    QString m_problem;
};

// What the player is told when another client holds the folder.
QString WorkingFolderInUseMessage(const QString& root);

// The status log's lines for a client that plays on without the lock: why, and what of the
// folder will not be kept when nothing can be written there (the statistics say so themselves).
QStringList UnlockedFolderLines(const WorkingFolderLock& lock, const QString& root);

} // namespace xy::app
