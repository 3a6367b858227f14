#pragma once

// What the client's processes hold, read from /proc (Linux): for the demo's figures and for the
// check that no browser process outlives sign-in. Elsewhere the lists are empty.

#include <QList>
#include <QStringList>

namespace xy::app {

struct ProcessUsage {
    int processes = 0;
    int threads = 0;
    qint64 residentKiB = 0;
};

// pid and every living process below it.
QList<qint64> ProcessTree(qint64 pid);

// Summed over those of pids that are still alive; a zombie counts as gone.
ProcessUsage UsageOf(const QList<qint64>& pids);

// Whether this process has a library whose file name contains the text mapped (/proc/self/maps).
bool LibraryMapped(const QString& namePart);

// Resident KiB of this process's mappings whose file name contains one of the texts
// (/proc/self/smaps).
qint64 ResidentKiBOfLibraries(const QStringList& nameParts);

// Milliseconds since this process was started (to the kernel's clock tick); -1 when unknown.
qint64 ProcessAgeMs();

} // namespace xy::app
