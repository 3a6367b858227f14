/*
 * Finds a folder's statistics database, reads the hourly experience from it and keeps the result
 * per folder. A call is answered from the kept reading while that is fresh, and otherwise opens
 * the database again and replaces it.
 */
#include "stored_exp_by_hour.h"

#include "stats/stats_reader.h"
#include "stats/stats_recorder.h"

#include <QDir>
#include <QFileInfo>

namespace xy::fleet {

QString StatisticsDatabaseOf(const QString& folder, const QString& account) {
    if (!account.isEmpty()) {
        const QString own = stats::StatsDatabasePath(folder, account);
        if (QFileInfo(own).isFile())
            return own;
    }
    // QDir::Time sorts the newest first, so first() is the file modified last.
    const QFileInfoList found =
        QDir(folder).entryInfoList({QStringLiteral("stats-*.sqlite")}, QDir::Files, QDir::Time);
    return found.isEmpty() ? QString() : found.first().filePath();
}

std::optional<ExpByHour::Hours> StoredExpByHour::Of(const QString& folder, const QString& account,
                                                    qint64 nowMs) {
    const qint64 hour = nowMs / ExpByHour::kHourMs;
    const auto kept = m_kept.constFind(folder);
    // A reading is kept for a while, but never across the turn of an hour.
    if (kept != m_kept.constEnd() && nowMs >= kept->readAtMs && nowMs - kept->readAtMs < kKeepMs &&
        kept->readAtMs / ExpByHour::kHourMs == hour)
        return kept->hours;

    Kept reading{nowMs, std::nullopt};
    const QString path = StatisticsDatabaseOf(folder, account);
    if (!path.isEmpty()) {
        stats::StatsReader reader(path);
        if (reader.IsOpen()) {
            ExpByHour::Hours hours;
            // The current, unfinished hour is the last one: with 24 hours and hour 100, the first
            // is 77.
            hours.firstHourMs = (hour - ExpByHour::kHours + 1) * ExpByHour::kHourMs;
            const std::vector<std::int64_t> sums =
                reader.ExperienceByHour(hours.firstHourMs, ExpByHour::kHours);
            std::copy(sums.begin(), sums.end(), hours.gained.begin());
            reading.hours = hours;
        }
    }
    // A failed reading is kept too, so a folder without a readable database is not searched again
    // on each call.
    m_kept.insert(folder, reading);
    return reading.hours;
}

} // namespace xy::fleet
