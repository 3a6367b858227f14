#pragma once

// What a process costs the machine, as Linux tells it in /proc: its resident memory, the part
// of it that is its own (private pages, clean and dirty, not shared with another process), and
// the processor time it has used (user and system). The fleet's /metrics tells its own; the
// benchmarks read the fleet's from outside.

#include <QString>

#include <optional>

namespace xy::fleet {

struct ProcessFigures {
    std::optional<qint64> residentBytes;
    std::optional<qint64> privateBytes;
    std::optional<double> cpuSeconds;
};

// "self" or a process id; a figure that cannot be read is left out.
ProcessFigures ReadProcessFigures(const QString& process = QStringLiteral("self"));

} // namespace xy::fleet
