#include "status_log_reader.h"

#include "diag/bundle.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace xy::ctl {

namespace {

// The end of a file: at most kTailLimit bytes, from a line's start when cut.
QByteArray TailBytes(QFile& file) {
    const qint64 size = file.size();
    const qint64 from = std::max<qint64>(0, size - StatusLogReader::kTailLimit);
    if (!file.seek(from))
        return {};
    QByteArray bytes = file.read(size - from);
    if (from > 0) {
        const qsizetype firstEnd = bytes.indexOf('\n');
        bytes.remove(0, firstEnd < 0 ? bytes.size() : firstEnd + 1);
    }
    return bytes;
}

QStringList SplitWhole(QByteArray& partial, const QByteArray& more) {
    partial += more;
    QStringList lines;
    // Bytes without a line end are no status log; they are shown in pieces rather than kept.
    if (partial.size() > StatusLogReader::kTailLimit && !partial.contains('\n')) {
        lines.append(QString::fromUtf8(partial));
        partial.clear();
        return lines;
    }
    qsizetype start = 0;
    for (qsizetype end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n', start)) {
        lines.append(QString::fromUtf8(partial.mid(start, end - start)));
        start = end + 1;
    }
    partial.remove(0, start);
    return lines;
}

} // namespace

QStringList LastLines(const QByteArray& bytes, int count) {
    QStringList lines;
    qsizetype end = bytes.size();
    if (end > 0 && bytes.endsWith('\n'))
        --end;
    while (end > 0 && lines.size() < count) {
        const qsizetype start = bytes.lastIndexOf('\n', end - 1) + 1;
        lines.prepend(QString::fromUtf8(bytes.mid(start, end - start)));
        end = start - 1;
    }
    // An empty file has no lines; a file of one empty line has one.
    if (end == 0 && lines.size() < count && bytes.startsWith('\n'))
        lines.prepend(QString());
    return lines;
}

StatusLogReader::StatusLogReader(const QString& folder)
    : m_path(QDir(folder).filePath(QString::fromLatin1(diag::kStatusLogName))) {}

bool StatusLogReader::Exists() const {
    return QFileInfo(m_path).isFile();
}

bool StatusLogReader::OpenCurrent() {
    m_file.close();
    m_partial.clear();
    // Unbuffered: every poll asks the file again for what the client has added.
    constexpr QIODevice::OpenMode kMode = QIODevice::ReadOnly | QIODevice::Unbuffered;
#ifdef Q_OS_UNIX
    // Only a plain file: opening a FIFO put in its place would wait for a writer.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !m_file.open(fd, kMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    m_file.setFileName(m_path);
    return QFileInfo(m_path).isFile() && m_file.open(kMode);
#endif
}

QStringList StatusLogReader::Tail(int count) {
    if (!OpenCurrent())
        return {};
    const QByteArray bytes = TailBytes(m_file);
    // The reading goes on after what was there; an unfinished line waits for its end.
    const qsizetype lastEnd = bytes.lastIndexOf('\n');
    m_partial = bytes.mid(lastEnd + 1);
    QStringList lines = LastLines(bytes.left(lastEnd + 1), count);
    if (lines.size() < count) {
        QFile older(m_path + QStringLiteral(".1"));
        if (older.open(QIODevice::ReadOnly))
            lines = LastLines(TailBytes(older), count - static_cast<int>(lines.size())) + lines;
    }
    return lines;
}

QStringList StatusLogReader::Drain() {
    if (!m_file.isOpen())
        return {};
    // A file that grows by more than the client ever writes at once is read a piece a poll.
    return SplitWhole(m_partial, m_file.read(kTailLimit));
}

bool StatusLogReader::Replaced() const {
    if (!m_file.isOpen())
        return true;
#ifdef Q_OS_UNIX
    struct stat named {};
    struct stat reading {};
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0 ||
        ::fstat(m_file.handle(), &reading) != 0)
        return false; // none there yet: the old file may still be written
    return named.st_ino != reading.st_ino || named.st_dev != reading.st_dev;
#else
    // Without file numbers: a file shorter than what has been read is another one.
    return QFileInfo(m_path).size() < m_file.pos();
#endif
}

QStringList StatusLogReader::Poll() {
    QStringList lines = Drain();
    if (!Exists() || !Replaced())
        return lines;
    // What the client wrote to the old file before it began the new one comes first, all of it.
    while (!m_file.atEnd())
        lines += Drain();
    if (OpenCurrent())
        lines += Drain();
    return lines;
}

} // namespace xy::ctl
