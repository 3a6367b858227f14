#include "file_replace.h"

#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace xy {

bool ReplaceFileContent(const QString& path, QByteArrayView bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile renames even when its buffered bytes could not be written at close, so every
    // step is checked here and a failed one cancels the save.
    bool written = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
#ifdef Q_OS_UNIX
    // Space the file system only promised shows up as an error here, not at the rename.
    written = written && ::fsync(file.handle()) == 0;
#endif
    if (!written)
        file.cancelWriting();
    return file.commit() && written;
}

} // namespace xy
