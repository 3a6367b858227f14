/*
 * Parses the text figures of a pet record into numbers and works out the experience gained between
 * two readings. ProgressOf makes each reading, and ExperienceGained compares two of them; both
 * look up level needs through a LevelNeed, which TableNeed builds from the reference data. What
 * cannot be parsed or computed stays empty instead of becoming a false zero.
 */
#include "pet_progress.h"

#include <charconv>
#include <string>

namespace xy::stats {

namespace {

std::optional<std::int64_t> Integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: 42 is accepted, while an empty text, 42x or a leading
    // space gives nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

constexpr int kTopLevel = 100;

} // namespace

LevelNeed TableNeed(const ReferenceData& reference) {
    return [&reference](int level) -> std::int64_t {
        const Text need = reference.LevelExperience(std::to_string(level));
        // A row that is absent or not numeric leaves value at 0, which ProgressOf takes as an
        // unknown need.
        std::int64_t value = 0;
        std::from_chars(need.data(), need.data() + need.size(), value);
        return value;
    };
}

PetProgress ProgressOf(const PetRecord& pet, int slot, const LevelNeed& need) {
    PetProgress progress;
    progress.slot = slot;
    progress.species = static_cast<int>(Integer(pet.number).value_or(0));
    const auto level = Integer(pet.level);
    // Outside 1 to 100 only slot and species are filled in.
    if (!level || *level < 1 || *level > kTopLevel)
        return progress;
    progress.level = static_cast<int>(*level);
    const auto toGo = Integer(pet.experienceToGo);
    const std::int64_t levelNeed = need ? need(*progress.level) : 0;
    // A table or a record beyond any real figure leaves the experience untold.
    std::int64_t experience = 0;
    // A need of 1000 with 300 to go means 700 gained within the level.
    if (toGo && levelNeed > 0 && !__builtin_sub_overflow(levelNeed, *toGo, &experience)) {
        progress.toGo = *toGo;
        progress.experience = experience;
    }
    return progress;
}

std::optional<std::int64_t> ExperienceGained(const PetProgress& before, const PetProgress& after,
                                             const LevelNeed& need) {
    if (before.species != after.species || before.species == 0 || !before.level || !after.level ||
        !before.experience || !after.experience || *after.level < *before.level)
        return std::nullopt;
    // Figures so large that the sum overflows come from no real table: nothing can be told.
    std::int64_t gained = 0;
    if (*after.level == *before.level) {
        if (__builtin_sub_overflow(*after.experience, *before.experience, &gained))
            return std::nullopt;
        // Less experience at the same level is a reading that went backwards, not a loss to
        // report.
        return gained >= 0 ? std::optional(gained) : std::nullopt;
    }
    // Adds the rest of the old level, the full levels between and the start of the new one. From
    // level 10 with 700 of 1000 to level 12 with 50, where level 11 needs 1200: 300 + 1200 + 50 =
    // 1550. For a single level-up the loop does not run.
    bool overflow = __builtin_sub_overflow(need(*before.level), *before.experience, &gained);
    for (int level = *before.level + 1; level < *after.level && !overflow; ++level)
        overflow = __builtin_add_overflow(gained, need(level), &gained);
    if (overflow || __builtin_add_overflow(gained, *after.experience, &gained))
        return std::nullopt;
    return gained >= 0 ? std::optional(gained) : std::nullopt;
}

} // namespace xy::stats
