#pragma once

// Each account's experience by hour over the last 24 hours, from the statistics database its
// client keeps in its folder (stats-<account>.sqlite), read-only; so the plot is whole again
// after the fleet restarts. A reading is kept for a while per account, so that a page asking
// for the plot again and again, or a fleet of a thousand accounts, opens a database seldom; one
// reading is a single query over the battles' time index.
//
//   StoredExpByHour stored;
//   if (auto hours = stored.Of(folder, account, now)) ... else the fleet's own in-memory figure

#include "fleet/page/exp_by_hour.h"

#include <QHash>
#include <QString>

#include <optional>

namespace xy::fleet {

class StoredExpByHour {
public:
    static constexpr qint64 kKeepMs = 60'000;

    // The folder's hours; none when the folder has no statistics database that can be read.
    // account: the account the client tells (empty before it has); its database is taken first,
    // else the folder's most recently written one.
    std::optional<ExpByHour::Hours> Of(const QString& folder, const QString& account, qint64 nowMs);
    void Forget(const QString& folder) { m_kept.remove(folder); }

private:
    struct Kept {
        qint64 readAtMs = 0;
        std::optional<ExpByHour::Hours> hours;
    };
    QHash<QString, Kept> m_kept;
};

// The statistics database of the folder for the account, as StoredExpByHour picks it; empty when
// the folder has none.
QString StatisticsDatabaseOf(const QString& folder, const QString& account);

} // namespace xy::fleet
