#include "working_folder_lock.h"

#include <QDir>

namespace xy::app {

WorkingFolderLock::WorkingFolderLock(const QString& root)
    : m_lock(QDir(root).filePath(QStringLiteral("xingye.lock"))) {
    // Only a dead owner makes a lock stale, however long a client has been running.
    m_lock.setStaleLockTime(0);
    m_locked = m_lock.tryLock(0);
}

QString WorkingFolderInUseMessage(const QString& root) {
    return QStringLiteral("另一个星野王国挂机助手正在使用工作文件夹：\n%1\n\n"
                          "每个账号请使用各自的工作文件夹（--workdir）。")
        .arg(QDir::toNativeSeparators(root));
}

} // namespace xy::app
