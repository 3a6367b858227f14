/*
 * Reads, writes and removes a file meant for its owner alone. A read checks type, owner, mode and
 * size on the open descriptor, then gives the whole content or none of it. A write clears
 * leftovers, fills and syncs a temporary file beside the target and renames it over the target, so
 * a failed write leaves the old content in place. The temporary name ties the parts together: the
 * pattern for mkostemp, LeftoverPrefix and IsLeftoverName must agree, or leftovers would stay
 * behind.
 */
#include "private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xy {

namespace {

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Keeps the permission bits without the file type, in octal with four digits: 0100644 becomes
// "0644".
QString ModeText(mode_t mode) {
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

// What fstat says against the rule, in words that follow the file's name; empty when it holds.
QString ProblemOf(const struct stat& info, qint64 sizeLimit) {
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("是文件夹，不是文件");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("不是普通文件（可能是管道或设备）");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("属于另一个用户");
    // One bit for group or others is enough to refuse: 0640 leaves 040 under the mask, while 0600
    // and 0400 leave 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("的权限 %1 过宽，别人也能读取").arg(ModeText(info.st_mode));
    if (info.st_size > sizeLimit)
        return QStringLiteral("大于 %1，不是本程序写的").arg(SizeText(sizeLimit));
    return {};
}

QString LeftoverPrefix(const QString& path) {
    return QFileInfo(path).fileName() + QStringLiteral(".new-");
}

// The length narrows the match: for "key", the name "key.new-a1B2c3" is a leftover and
// "key.new-backup1", with seven characters, is not.
bool IsLeftoverName(const QString& name, const QString& path) {
    const QString prefix = LeftoverPrefix(path);
    // mkostemp's six characters; the fixed ".new" is what older versions wrote.
    return (name.startsWith(prefix) && name.size() == prefix.size() + 6) ||
           name == QFileInfo(path).fileName() + QStringLiteral(".new");
}

// Unlinks a name: a link goes itself, a folder is left alone.
bool Unlink(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // A name that is already gone counts as removed.
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

// The rename is only lasting once the folder's entry is on the disk too.
void SyncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// A larger unit is used only when it divides evenly, so the figure stays exact: 65536 is "64 KiB",
// but 1500 stays in bytes.
QString SizeText(qint64 bytes) {
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 字节").arg(bytes);
}

PrivateFileRead ReadPrivateFile(const QString& path, qint64 sizeLimit) {
    PrivateFileRead result;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking: a FIFO put there must not hold the reader; it is refused below.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Copied at once, because later calls may change errno.
        const int error = errno;
        if (error == ENOENT)
            return result;
        result.outcome = PrivateFileRead::Refused;
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link; links
        // among the folders above it are still followed.
        result.problem = error == ELOOP ? QStringLiteral("是符号链接，不是文件本身")
                                        : QStringLiteral("无法打开（%1）").arg(ErrorText(error));
        return result;
    }
    struct stat info {};
    result.outcome = PrivateFileRead::Refused;
    if (::fstat(fd, &info) != 0)
        result.problem = QStringLiteral("无法读取（%1）").arg(ErrorText(errno));
    else
        result.problem = ProblemOf(info, sizeLimit);
    if (result.problem.isEmpty()) {
        result.outcome = PrivateFileRead::Read;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                result.problem = QStringLiteral("无法读取（%1）").arg(ErrorText(errno));
                break;
            }
            if (count == 0)
                break;
            // The size is checked after each append, so at most one buffer goes past the limit:
            // with a limit of 10000, the third full chunk makes 12288 and ends the loop.
            result.bytes.append(buffer, count);
            // It grew while it was read: still never taken in part.
            if (result.bytes.size() > sizeLimit) {
                result.problem = QStringLiteral("大于 %1，不是本程序写的").arg(SizeText(sizeLimit));
                break;
            }
        }
        if (!result.problem.isEmpty()) {
            result.outcome = PrivateFileRead::Refused;
            result.bytes.clear();
        }
    }
    ::close(fd);
    return result;
}

bool WritePrivateFile(const QString& path, QByteArrayView bytes, QString* why) {
    // What an earlier write cut by a kill left is a copy of the secret too.
    RemovePrivateFileLeftovers(path);
    // The temporary file must share the target's folder, since rename cannot cross file systems.
    // mkostemp fills in the X characters in place, so pattern then holds the real name for the
    // rename or unlink.
    QByteArray pattern = QFile::encodeName(path) + ".new-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // made with mode 0600
    if (fd < 0) {
        if (why != nullptr)
            *why = ErrorText(errno);
        return false;
    }
    int error = 0;
    qsizetype written = 0;
    while (error == 0 && written < bytes.size()) {
        const ssize_t count =
            ::write(fd, bytes.data() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        // A short write continues from written. A count of 0 is taken as a full disk, or the loop
        // might never end.
        if (count <= 0)
            error = count < 0 ? errno : ENOSPC;
        else
            written += count;
    }
    // Syncing before the rename keeps a crash from leaving the final name on content that never
    // reached the disk.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after a failure, but an earlier error is kept, so why gives
    // the first cause.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(pattern.constData());
        if (why != nullptr)
            *why = error == EISDIR
                       ? QStringLiteral("%1 是文件夹").arg(QDir::toNativeSeparators(path))
                       : ErrorText(error);
        return false;
    }
    SyncFolder(path);
    return true;
}

bool RemovePrivateFileLeftovers(const QString& path, QString* why) {
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    bool removed = true;
    // System and Hidden add broken links and dot names, which Files alone leaves out.
    const QStringList names = folder.entryList(
        {LeftoverPrefix(path) + QLatin1Char('*'), file.fileName() + QStringLiteral(".new")},
        QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (!IsLeftoverName(name, path) || Unlink(folder.filePath(name)))
            continue;
        // The loop goes on after a failure to remove what it can; why then holds the last failure.
        removed = false;
        if (why != nullptr)
            *why = QStringLiteral("无法删除 %1（%2）")
                       .arg(QDir::toNativeSeparators(folder.filePath(name)), ErrorText(errno));
    }
    return removed;
}

bool RemovePrivateFile(const QString& path, QString* why) {
    bool removed = RemovePrivateFileLeftovers(path, why);
    const QByteArray name = QFile::encodeName(path);
    // lstat does not follow links, so a link to a folder is itself unlinked below.
    struct stat info {};
    // A folder in the file's place was never written here and holds nothing of it.
    if (::lstat(name.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return removed;
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        if (why != nullptr)
            *why = QStringLiteral("无法删除 %1（%2）")
                       .arg(QDir::toNativeSeparators(path), ErrorText(errno));
        removed = false;
    }
    return removed;
}

} // namespace xy
