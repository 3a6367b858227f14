// A pet's progress and the experience gained between two readings, with figures of any size that
// a player's experience table may hold.

#include "stats/pet_progress.h"

#include <gtest/gtest.h>

#include <limits>

using namespace xy;
using namespace xy::stats;

namespace {

constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

PetProgress Reading(int level, std::int64_t experience) {
    return {.species = 1, .slot = 1, .level = level, .experience = experience};
}

TEST(PetProgress, ExperienceGainedCountsAcrossLevelUps) {
    const LevelNeed need = [](int level) -> std::int64_t { return level * 100; };
    EXPECT_EQ(ExperienceGained(Reading(3, 250), Reading(3, 280), need), 30);
    // 50 to the end of level 3, all of level 4, 20 into level 5.
    EXPECT_EQ(ExperienceGained(Reading(3, 250), Reading(5, 20), need), 50 + 400 + 20);
    EXPECT_EQ(ExperienceGained(Reading(3, 250), Reading(3, 240), need), std::nullopt);
}

TEST(PetProgress, FiguresBeyondSixtyFourBitsTellNothingRatherThanOverflow) {
    const LevelNeed huge = [](int) { return kHighest - 1; };
    EXPECT_EQ(ExperienceGained(Reading(1, 0), Reading(100, 0), huge), std::nullopt);
    EXPECT_EQ(ExperienceGained(Reading(1, -kHighest), Reading(2, 0), huge), std::nullopt);
    EXPECT_EQ(ExperienceGained(Reading(3, -kHighest), Reading(3, kHighest), huge), std::nullopt);

    PetRecord pet;
    pet.number = "001";
    pet.level = "5";
    pet.experienceToGo = "-9223372036854775807";
    const PetProgress progress = ProgressOf(pet, 1, huge);
    EXPECT_EQ(progress.level, 5);
    EXPECT_EQ(progress.experience, std::nullopt);
    EXPECT_EQ(progress.toGo, std::nullopt);
}

} // namespace
