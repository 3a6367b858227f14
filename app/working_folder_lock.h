#pragma once

// One client per working folder: two clients on one folder would overwrite each other's
// settings and the last to close would win every file. The lock file names the process that
// holds it; a lock left behind by a client that crashed is taken over.

#include <QLockFile>
#include <QString>

namespace xy::app {

class WorkingFolderLock {
public:
    // Tries to lock the folder (which must exist) at once; see Locked.
    explicit WorkingFolderLock(const QString& root);

    // Whether this client holds the folder; false when another client does (or the folder
    // cannot hold the lock file).
    bool Locked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

// What the player is told when another client holds the folder.
QString WorkingFolderInUseMessage(const QString& root);

} // namespace xy::app
