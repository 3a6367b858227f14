#pragma once

// The reading side of a statistics database, on the calling thread's own read-only connection;
// WAL lets it read while the recorder's worker writes.

#include "stats/stats_summary.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <vector>

namespace xy::stats {

class StatsReader {
public:
    explicit StatsReader(const QString& path);
    ~StatsReader();
    StatsReader(const StatsReader&) = delete;
    StatsReader& operator=(const StatsReader&) = delete;

    // False when the file cannot be read (then every summary is empty).
    bool IsOpen() const { return m_open; }
    StatsSummary Read(const SummaryRange& range);
    // Only this session's figures, today's counts (not its run time) and the first pet's way to its
    // next level (the rest empty): what a running client tells those who ask it, cheap enough for
    // every second.
    StatsSummary ReadSession(const SummaryRange& range);
    // The experience of the battles in each of hours hours from firstHourMs on, oldest first,
    // from the index alone (the fleet's 24-hour plot); all zero when nothing can be read.
    std::vector<std::int64_t> ExperienceByHour(std::int64_t firstHourMs, int hours);

private:
    void Session(StatsSummary& summary, const SummaryRange& range);
    PeriodFigures Period(std::int64_t fromMs, std::int64_t toMs);
    std::int64_t RunTime(std::int64_t fromMs, const SummaryRange& range);
    void FirstPet(StatsSummary& summary);
    std::vector<RatePoint> SessionRate(const SummaryRange& range);
    std::vector<DayPoint> Days(const SummaryRange& range);

    QString m_connection;
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace xy::stats
