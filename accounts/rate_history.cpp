#include "rate_history.h"

#include <algorithm>
#include <iterator>

namespace xy::accounts {

void BattleRate::Add(qint64 atMs, qint64 battles) {
    if (!m_seen.empty() && battles < m_seen.back().battles)
        m_seen.clear();
    if (m_seen.empty() || battles != m_seen.back().battles)
        m_seen.push_back({atMs, battles});
    // Keep the last count at or before the window's start: it is the count the hour began with.
    const qint64 windowStart = atMs - kWindowMs;
    while (m_seen.size() > 1 && m_seen[1].atMs <= windowStart)
        m_seen.pop_front();
}

std::optional<double> BattleRate::PerHour(qint64 nowMs) const {
    if (m_seen.empty())
        return std::nullopt;
    // The count the hour began with: the last one seen at or before its start.
    const qint64 windowStart = nowMs - kWindowMs;
    auto baseline = m_seen.begin();
    while (std::next(baseline) != m_seen.end() && std::next(baseline)->atMs <= windowStart)
        ++baseline;
    const qint64 span = nowMs - std::max(baseline->atMs, windowStart);
    if (span < kShortestSpanMs)
        return std::nullopt;
    const qint64 fought = m_seen.back().battles - baseline->battles;
    return static_cast<double>(fought) * 3600'000.0 / static_cast<double>(span);
}

void ExpHistory::Add(qint64 atMs, double perHour) {
    m_points.push_back({atMs, perHour});
    while (!m_points.empty() && m_points.front().atMs < atMs - kKeepMs)
        m_points.pop_front();
}

} // namespace xy::accounts
