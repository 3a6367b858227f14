#include "working_folder_lock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xy::app {

namespace {

// A holder that ends normally removes the file between another's open and its lock: that one
// then tries again on the new file. A few rounds are plenty; more would mean files come and go
// as fast as they can, which no client does.
constexpr int kAttempts = 8;

bool FolderWritable(const QString& root) {
    QTemporaryFile probe(QDir(root).filePath(QStringLiteral(".lock-probe-XXXXXX")));
    return probe.open();
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Who holds it, for a person who looks: process, program and host, one a line.
void WriteHolder(int fd) {
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + "\nxingye\n" +
                            QSysInfo::machineHostName().toUtf8() + "\n";
    if (::ftruncate(fd, 0) != 0)
        return;
    // Information only: the lock is the kernel's, whatever the file says.
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), text.size(), 0);
}

} // namespace

WorkingFolderLock::WorkingFolderLock(const QString& root)
    : m_path(QDir(root).filePath(FileName())) {
    TryLock();
}

WorkingFolderLock::~WorkingFolderLock() {
    if (m_fd < 0)
        return;
    // Removed while still held, and only if it is still this lock's file: another client can
    // then only lock a file of its own.
    const QByteArray path = QFile::encodeName(m_path);
    struct stat held {};
    struct stat named {};
    if (m_removeAtEnd && ::fstat(m_fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
        SameFile(held, named))
        ::unlink(path.constData());
    ::close(m_fd);
}

void WorkingFolderLock::TryLock() {
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Never a link, never a FIFO's wait, and never handed on to a program this one starts
        // (the sign-in helper would hold the folder after this client ended).
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        bool writable = true;
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0600);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // A file that is there can be locked for reading too: on a read-only folder two
            // clients are still kept apart.
            writable = false;
            fd = ::open(path.constData(), O_RDONLY | kFlags);
        }
        if (fd < 0) {
            const int error = errno;
            if (error == EISDIR)
                m_problem = QStringLiteral("%1 是一个文件夹").arg(FileName());
            else if (error == ELOOP || error == ENXIO)
                m_problem = QStringLiteral("%1 不是锁文件").arg(FileName());
            else
                m_problem = QStringLiteral("无法创建 %1").arg(FileName());
            return;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            m_problem = QStringLiteral("%1 不是锁文件").arg(FileName());
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                m_state = State::InUse;
                return;
            }
            m_problem = QStringLiteral("%1 无法加锁").arg(FileName());
            return;
        }
        struct stat named {};
        if (::lstat(path.constData(), &named) != 0 || !SameFile(opened, named)) {
            // Its holder ended and removed it meanwhile: the lock is on a file nobody finds.
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_removeAtEnd = writable;
        m_state = State::Held;
        if (writable)
            WriteHolder(fd);
        return;
    }
    m_problem = QStringLiteral("%1 一直在变").arg(FileName());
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
