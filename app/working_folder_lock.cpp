#include "working_folder_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace xy::app {

namespace {

const QString kLockName = QStringLiteral("xingye.lock");

bool FolderWritable(const QString& root) {
    QTemporaryFile probe(QDir(root).filePath(QStringLiteral(".lock-probe-XXXXXX")));
    return probe.open();
}

} // namespace

WorkingFolderLock::WorkingFolderLock(const QString& root) : m_lock(QDir(root).filePath(kLockName)) {
    // Only a dead owner makes a lock stale, however long a client has been running.
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock(0)) {
        m_state = State::Held;
        return;
    }
    // A lock file that names its owner is a living client's: a dead one's would have been taken.
    qint64 pid = 0;
    QString host;
    QString app;
    if (m_lock.error() == QLockFile::LockFailedError && m_lock.getLockInfo(&pid, &host, &app) &&
        pid > 0) {
        m_state = State::InUse;
        return;
    }
    const QFileInfo existing(QDir(root).filePath(kLockName));
    if (existing.isDir())
        m_problem = QStringLiteral("%1 是一个文件夹").arg(kLockName);
    else if (existing.exists())
        m_problem = QStringLiteral("%1 不是锁文件").arg(kLockName);
    else
        m_problem = QStringLiteral("无法创建 %1").arg(kLockName);
}

QString WorkingFolderInUseMessage(const QString& root) {
    return QStringLiteral("另一个星野王国挂机助手正在使用工作文件夹：\n%1\n\n"
                          "每个账号请使用各自的工作文件夹（--workdir）。")
        .arg(QDir::toNativeSeparators(root));
}

QStringList UnlockedFolderLines(const WorkingFolderLock& lock, const QString& root) {
    if (lock.GetState() != WorkingFolderLock::State::Unavailable)
        return {};
    QStringList lines{QStringLiteral("工作文件夹未加锁（%1），继续运行").arg(lock.Problem())};
    if (!FolderWritable(root))
        lines << QStringLiteral("工作文件夹不可写，窗口位置不会保存")
              << QStringLiteral("工作文件夹不可写，选项不会保存");
    return lines;
}

} // namespace xy::app
