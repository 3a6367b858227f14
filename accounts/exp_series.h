#pragma once

// An account's experience per hour over time, as the plot draws it. Plain data, shared with the
// plot's library.

#include <QString>

#include <vector>

namespace xy::accounts {

struct ExpPoint {
    qint64 atMs = 0; // milliseconds since the epoch
    double perHour = 0;
};

struct ExpSeries {
    QString name; // the account, or the folder before the client has told it
    std::vector<ExpPoint> points;
};

} // namespace xy::accounts
