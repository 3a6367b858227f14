#pragma once

// A small statistics database with known figures: a session of two hours that ends at noon of
// 10 December 2026 (local time), and a session of the day before.
//
//   this session: battles of 300 and 500 experience and one whose experience is unknown, a
//                 level-up, a temple run, two credit cycles, one lost connection; the first pet
//                 at level 33 with 5000 to go
//   the day before: one battle of 1000 experience in a session of one hour

#include "stats/stats_database.h"
#include "stats/stats_summary.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>

namespace xy::stats::test {

inline constexpr std::int64_t kMinuteMs = 60'000;
inline constexpr std::int64_t kHourMs = 60 * kMinuteMs;

inline std::int64_t FixtureNowMs() {
    return QDateTime(QDate(2026, 12, 10), QTime(12, 0)).toMSecsSinceEpoch();
}

inline SummaryRange FixtureRange() {
    return RangeAt(FixtureNowMs() - 2 * kHourMs, FixtureNowMs());
}

inline BattleRow FixtureBattle(std::int64_t timeMs, std::optional<std::int64_t> gained,
                               int levelAfter, std::int64_t toGo) {
    BattleRow row;
    row.timeMs = timeMs;
    row.kind = BattleKind::Wild;
    row.map = 72;
    row.monster = 240;
    row.skill = 0x012E;
    row.petSpecies = 1;
    row.petSlot = 1;
    row.levelAfter = levelAfter;
    row.toGoAfter = toGo;
    row.experienceGained = gained;
    return row;
}

// Writes the fixture into a new database at path; false when that fails.
inline bool WriteFixtureDatabase(const QString& path) {
    const std::int64_t now = FixtureNowMs();
    const std::int64_t yesterday = now - 24 * kHourMs;
    {
        StatsDatabase earlier([](const QString&) {});
        if (earlier.Open(path) != DbStatus::Ok ||
            earlier.BeginSession(yesterday - kHourMs) != DbStatus::Ok)
            return false;
        if (earlier.Write({FixtureBattle(yesterday - 30 * kMinuteMs, 1000, 32, 9000)}, yesterday) !=
            DbStatus::Ok)
            return false;
    }
    StatsDatabase db([](const QString&) {});
    if (db.Open(path) != DbStatus::Ok || db.BeginSession(now - 2 * kHourMs) != DbStatus::Ok)
        return false;
    CreditAward award{
        .gameId = 2017,
        .succeeded = true,
        .amounts = {.money = 100, .credits = 2, .stamina = 3, .intellect = 4, .charm = 5}};
    const std::vector<StatRow> rows = {
        FixtureBattle(now - 90 * kMinuteMs, 300, 32, 200),
        FixtureBattle(now - 60 * kMinuteMs, std::nullopt, 32, 200),
        FixtureBattle(now - 30 * kMinuteMs, 500, 33, 5000),
        LevelUpRow{now - 30 * kMinuteMs, 1, 1, 32, 33},
        TempleRunRow{now - 20 * kMinuteMs, 1, 20901, 1},
        CreditCycleRow{now - 15 * kMinuteMs, award},
        CreditCycleRow{now - 10 * kMinuteMs, award},
        ConnectionLossRow{now - 5 * kMinuteMs},
    };
    return db.Write(rows, now) == DbStatus::Ok;
}

} // namespace xy::stats::test
