#pragma once

// The newest part of a log file, cut at a line's start: at most a number of bytes and, for a log
// whose lines begin with the time of day ("20:31:05.123 …", the packet log), only the lines of
// the last minutes before its last line.

#include <QByteArray>
#include <QString>

namespace xy::diag {

struct LogTail {
    QByteArray bytes;
    qint64 cutBytes = 0; // the oldest bytes left out
    QString error;       // not empty: the file could not be read
};

// minutes 0: every line that fits.
LogTail ReadLogTail(const QString& path, qint64 maxBytes, qint64 minutes = 0);

// The lines of text within minutes before its last timed line (midnight passed counts on).
QByteArray LastMinutes(const QByteArray& text, qint64 minutes);

} // namespace xy::diag
