#pragma once

// The permission bits of a file or folder as they are on the disk, for the tests of what keeps a
// secret (0600 files, 0700 folders). A link is not followed; a missing path reads as 0.

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace xy::test {

inline unsigned ModeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

} // namespace xy::test
