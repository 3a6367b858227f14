#pragma once

// A pet's level and experience as the bag list shows them, and the experience gained between two
// such readings, counted across level-ups with the experience table.

#include "game/records.h"
#include "game/reference_data.h"
#include "stats/stat_rows.h"

#include <functional>

namespace xy::stats {

// The experience a level needs to reach the next one; 0 when the table has no row (level 100).
using LevelNeed = std::function<std::int64_t(int level)>;

// The needs of the reference data's experience table; reference must outlive the result.
LevelNeed TableNeed(const ReferenceData& reference);

// The pet of a bag slot: species, level and the experience within its level, each empty when the
// record does not say (no list yet, or "满级" for the experience).
PetProgress ProgressOf(const PetRecord& pet, int slot, const LevelNeed& need);

// Experience gained from before to after, or nothing when it cannot be told: a value missing, a
// different pet in the slot, a reading that went backwards, or figures beyond 64 bits.
std::optional<std::int64_t> ExperienceGained(const PetProgress& before, const PetProgress& after,
                                             const LevelNeed& need);

} // namespace xy::stats
