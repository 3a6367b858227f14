#pragma once

// The rows the statistics keep: one per finished battle, temple run, credit cycle, level-up and
// lost connection. Times are milliseconds since the epoch on the game's clock (game_clock.h).
// A value that is not known stays empty and is stored as NULL, never as 0.

#include "game/run_events.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace xy::stats {

// A pet of the bag as a list showed it.
struct PetProgress {
    int species = 0;
    int slot = 0;
    std::optional<int> level = std::nullopt;
    std::optional<std::int64_t> experience = std::nullopt; // within the level
    std::optional<std::int64_t> toGo = std::nullopt; // experience still missing for the next level
};

struct BattleRow {
    std::int64_t timeMs = 0;
    BattleKind kind = BattleKind::Wild;
    int map = 0;
    int monster = 0;
    int skill = 0;
    int petSpecies = 0;
    int petSlot = 0;
    std::optional<int> levelBefore = std::nullopt;
    std::optional<std::int64_t> experienceBefore = std::nullopt;
    std::optional<int> levelAfter = std::nullopt;
    std::optional<std::int64_t> experienceAfter = std::nullopt;
    std::optional<std::int64_t> toGoAfter = std::nullopt;
    std::optional<std::int64_t> experienceGained = std::nullopt;
    bool cut = false; // a lost connection ended it: its experience stays unknown
};

struct TempleRunRow {
    std::int64_t timeMs = 0;
    int method = 0;
    int map = 0;
    int battles = 0;
};

struct CreditCycleRow {
    std::int64_t timeMs = 0;
    CreditAward award;
};

struct LevelUpRow {
    std::int64_t timeMs = 0;
    int petSpecies = 0;
    int petSlot = 0;
    int levelBefore = 0;
    int levelAfter = 0;
};

struct ConnectionLossRow {
    std::int64_t timeMs = 0;
};

using StatRow =
    std::variant<BattleRow, TempleRunRow, CreditCycleRow, LevelUpRow, ConnectionLossRow>;

} // namespace xy::stats
