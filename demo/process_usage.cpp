/*
 * Reads the kernel's text files under /proc anew on every call and keeps no state between calls.
 * ProcessTree yields pids that UsageOf can sum, while the functions after them look at the calling
 * process itself. A process can end between two reads, so a file that can't be opened reads as
 * empty text and its process is left out.
 */
#include "process_usage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <unistd.h>

namespace xy::app {
namespace {

QByteArray ReadProcFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The parent of a process, from /proc/<pid>/stat: "pid (name) state ppid ..."; the name may
// hold spaces and parentheses, so the fields are read after its last ')'.
qint64 ParentOf(const QByteArray& stat) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    // For "12 (a b) S 7 ..." the text after the name splits into "S", "7" and so on, so index 1 is
    // the parent.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

// Takes the first number after the key: "VmRSS:   1234 kB" gives 1234. A missing key gives 0,
// which adds nothing to a sum.
qint64 StatusValue(const QByteArray& status, const QByteArray& key) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

bool IsZombie(const QByteArray& status) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("State:"))
            return line.mid(6).trimmed().startsWith('Z');
    }
    return false;
}

} // namespace

QList<qint64> ProcessTree(qint64 pid) {
    if (pid <= 0 || ReadProcFile(pid, "stat").isEmpty())
        return {};
    // One pass over /proc files each process under its parent. One that ended since the listing
    // gets parent -1, a key the walk below does not look up.
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 child = entry.toLongLong(&isPid);
        if (isPid)
            children[ParentOf(ReadProcFile(child, "stat"))].append(child);
    }
    QList<qint64> tree{pid};
    // Breadth-first walk: the list grows while it is read, so the size is checked each round, and
    // an index is used because appending can invalidate iterators.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree.append(children.value(tree[i]));
    return tree;
}

ProcessUsage UsageOf(const QList<qint64>& pids) {
    ProcessUsage usage;
    // The set keeps a pid listed twice from being counted twice.
    for (qint64 pid : QSet<qint64>(pids.begin(), pids.end())) {
        const QByteArray status = ReadProcFile(pid, "status");
        if (status.isEmpty() || IsZombie(status))
            continue;
        ++usage.processes;
        usage.threads += static_cast<int>(StatusValue(status, "Threads:"));
        usage.residentKiB += StatusValue(status, "VmRSS:");
    }
    return usage;
}

qint64 ProcessAgeMs() {
    const QByteArray stat = ReadProcFile(QCoreApplication::applicationPid(), "stat");
    QFile uptimeFile(QStringLiteral("/proc/uptime"));
    const qsizetype close = stat.lastIndexOf(')');
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (close < 0 || ticksPerSecond <= 0 || !uptimeFile.open(QIODevice::ReadOnly))
        return -1;
    // Field 22 of stat, the start time in clock ticks after boot, is the 20th after the name.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool ok = false;
    const qint64 startTicks = fields.value(19).toLongLong(&ok);
    const double uptimeSeconds = uptimeFile.readAll().split(' ').value(0).toDouble();
    if (!ok || uptimeSeconds <= 0)
        return -1;
    // With an uptime of 100.50 s, a start at 9000 ticks and 100 ticks a second this is 100500 -
    // 90000 = 10500 ms.
    return static_cast<qint64>(uptimeSeconds * 1000.0) - startTicks * 1000 / ticksPerSecond;
}

bool LibraryMapped(const QString& namePart) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(namePart.toUtf8());
}

qint64 ResidentKiBOfLibraries(const QStringList& nameParts) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    qint64 total = 0;
    bool counting = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's header starts with its address range "start-end perms ...".
        const qsizetype dash = line.indexOf('-');
        // Only a header has its first dash before its first space. It decides whether the Rss line
        // that follows counts, so the flag is set afresh for each mapping.
        if (dash > 0 && dash < line.indexOf(' ')) {
            counting = false;
            for (const QString& part : nameParts)
                counting = counting || line.contains(part.toUtf8());
        } else if (counting && line.startsWith("Rss:")) {
            total += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return total;
}

} // namespace xy::app
