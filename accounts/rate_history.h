#pragma once

// What the accounts model remembers of each account between polls: the battle counts of the last
// hour (for battles per hour) and experience per hour sampled over the last hours (for the plot).
// Times are given by the caller, in milliseconds.

#include "accounts/exp_series.h"

#include <QtGlobal>

#include <deque>
#include <optional>

namespace xy::accounts {

class BattleRate {
public:
    static constexpr qint64 kWindowMs = 3600'000;
    // Below this span a rate would be guessed from one or two battles.
    static constexpr qint64 kShortestSpanMs = 30'000;

    // A count below the last one means the client started anew: what came before is forgotten.
    void Add(qint64 atMs, qint64 battles);
    // Battles over the last hour (or since first seen) per hour; none while too little was seen.
    std::optional<double> PerHour(qint64 nowMs) const;
    void Clear() { m_seen.clear(); }

private:
    struct Seen {
        qint64 atMs;
        qint64 battles;
    };
    // Only changes are kept; the first entry is the count at the window's start.
    std::deque<Seen> m_seen;
};

class ExpHistory {
public:
    static constexpr qint64 kKeepMs = 6 * 3600'000;

    void Add(qint64 atMs, double perHour);
    const std::deque<ExpPoint>& Points() const { return m_points; }

private:
    std::deque<ExpPoint> m_points;
};

} // namespace xy::accounts
