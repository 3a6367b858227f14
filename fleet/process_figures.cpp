#include "process_figures.h"

#include <QFile>
#include <QList>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

QByteArray ReadProc(const QString& process, const QString& name) {
    QFile file(u"/proc/%1/%2"_s.arg(process, name));
    // Files of /proc have no size; they are read to their end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<qint64> Resident(const QString& process) {
    const QList<QByteArray> fields = ReadProc(process, u"statm"_s).split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(pages * sysconf(_SC_PAGESIZE)) : std::nullopt;
}

// Private_Clean and Private_Dirty of smaps_rollup, in kB.
std::optional<qint64> Private(const QString& process) {
    const QByteArray rollup = ReadProc(process, u"smaps_rollup"_s);
    qint64 kilobytes = 0;
    int found = 0;
    for (const QByteArray& line : rollup.split('\n')) {
        if (!line.startsWith("Private_Clean:") && !line.startsWith("Private_Dirty:"))
            continue;
        bool ok = false;
        const QList<QByteArray> words = line.simplified().split(' ');
        kilobytes += words.value(1).toLongLong(&ok);
        found += ok ? 1 : 0;
    }
    return found == 2 ? std::optional<qint64>(kilobytes * 1024) : std::nullopt;
}

// Fields 14 and 15 of stat (utime, stime), in clock ticks; counted after the command's closing
// parenthesis, since the command itself may hold blanks.
std::optional<double> Cpu(const QString& process) {
    const QByteArray stat = ReadProc(process, u"stat"_s);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    bool userOk = false;
    bool systemOk = false;
    const qint64 user = fields.value(11).toLongLong(&userOk);
    const qint64 system = fields.value(12).toLongLong(&systemOk);
    if (!userOk || !systemOk)
        return std::nullopt;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

ProcessFigures ReadProcessFigures(const QString& process) {
    return {Resident(process), Private(process), Cpu(process)};
}

} // namespace xy::fleet
