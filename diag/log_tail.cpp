/*
 * Reads the end of a log in two cuts: first by bytes, seeking so that an old, large log is not
 * loaded whole, then by the times its lines begin with. The second cut walks back from the newest
 * line and adds up the gaps between times, since the lines carry no date. Both cuts fall on line
 * starts, and the bytes they drop are counted together.
 */
#include "log_tail.h"

#include <QFile>

#include <optional>

namespace xy::diag {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// The milliseconds of the day a line starts with, as "HH:MM:SS.mmm".
std::optional<qint64> TimeOfDayMs(QByteArrayView line) {
    // The length is tested first so that the fixed positions can be read. Only the shape is
    // checked, not whether the hour is below 24.
    if (line.size() < 12 || line[2] != ':' || line[5] != ':' || line[8] != '.')
        return std::nullopt;
    const auto number = [&](qsizetype from, qsizetype count) -> std::optional<qint64> {
        qint64 value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (line[i] < '0' || line[i] > '9')
                return std::nullopt;
            value = value * 10 + (line[i] - '0');
        }
        return value;
    };
    const auto h = number(0, 2), m = number(3, 2), s = number(6, 2), ms = number(9, 3);
    if (!h || !m || !s || !ms)
        return std::nullopt;
    // "20:31:05.123" gives 73,865,123.
    return ((*h * 60 + *m) * 60 + *s) * 1000 + *ms;
}

} // namespace

QByteArray LastMinutes(const QByteArray& text, qint64 minutes) {
    const QList<QByteArray> lines = text.split('\n');
    std::optional<qint64> last;
    for (qsizetype i = lines.size() - 1; i >= 0 && !last; --i)
        last = TimeOfDayMs(lines[i]);
    // Text without a single timed line has nothing to measure from and comes back unchanged.
    if (!last)
        return text;
    const qint64 window = minutes * 60 * 1000;
    // Back from the end until a line older than the window; a line without a time goes with the
    // lines around it.
    qsizetype first = lines.size();
    qint64 passed = 0;
    qint64 previous = *last;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (const std::optional<qint64> time = TimeOfDayMs(lines[i])) {
            // The remainder is made positive so that midnight counts as a small step: from
            // 00:00:10 back to 23:59:50 is -86,380,000 ms, which becomes 20,000.
            passed += ((previous - *time) % kDayMs + kDayMs) % kDayMs;
            previous = *time;
            if (passed > window)
                break;
        }
        // Reached for untimed lines too, so they are kept as long as no line that is too old has
        // been met on the way back.
        first = i;
    }
    return lines.mid(first).join('\n');
}

LogTail ReadLogTail(const QString& path, qint64 maxBytes, qint64 minutes) {
    LogTail tail;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tail.error = file.errorString();
        return tail;
    }
    const qint64 size = file.size();
    const qint64 start = std::max<qint64>(0, size - std::max<qint64>(0, maxBytes));
    if (start > 0 && !file.seek(start)) {
        tail.error = file.errorString();
        return tail;
    }
    QByteArray bytes = file.read(size - start);
    // A line cut in two is left out whole.
    if (start > 0) {
        // With 1000 bytes, a limit of 300 and the first line break at offset 49, reading starts at
        // 700, 50 bytes go and 250 stay. A piece without any line break is dropped whole.
        const qsizetype end = bytes.indexOf('\n');
        bytes = end < 0 ? QByteArray() : bytes.mid(end + 1);
    }
    if (minutes > 0)
        bytes = LastMinutes(bytes, minutes);
    tail.bytes = bytes;
    tail.cutBytes = size - bytes.size();
    return tail;
}

} // namespace xy::diag
