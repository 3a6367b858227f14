#pragma once

// The wild battle loop: one battle per run against the monster chosen in "刷野", with the skill
// chosen for the first pet of the bag, until the player stops it or the over-use notice suspends
// the account. The window side (captions, group boxes, the start click) is in its controller.

#include "auto/battle_script.h"
#include "auto/loop_runner.h"
#include "session/status_log.h"

namespace xy {

// The pause after each of the four opening steps and after every repeated action.
inline constexpr int kWildStepDelay = 1255;
inline constexpr int kWildTurnPause = 100;
inline constexpr int kWildRepetitions = 5;

// The two current items of the window, read at the start of a run (the group boxes are disabled
// while the loop runs, so the indexes cannot change during it).
struct WildChoice {
    int monsterIndex = -1; // current slot of 组件_列表_野怪
    Text monsterText;      // its text, GBK
    int skillIndex = -1;   // current slot of 组件_列表_技能
    Text skillText;
};

// "喵喵用猫之手和013|火苗龙 战斗第 3次中 |12|150\216": the first pet's name, the skill, the
// monster, the battle count, the pet's level and its experience pair.
Text WildBattleLogLine(const PetRecord& firstPet, const WildChoice& choice, int battleCount);

// The species code at the monster index, or nothing when the list has no such entry.
std::optional<std::uint16_t> WildSpecies(const WildMonsterList& monsters, int index);
// The first pet's skill code at the skill index, or nothing.
std::optional<std::uint16_t> FirstPetSkill(const PetBag& bag, int index);

// One battle: four steps each followed by 1255 ms, then up to five repetitions (the action again,
// 1255 ms, the turn message, 100 ms) while the battle-over flag is 0. The battle request takes
// the species that species reads when it is sent, as the list of a new scene may have come since
// the start; without one the battle ends before it. The skill code of each action is read again
// from the first pet's record; the code read at the start stands in when the record no longer
// has one.
Script WildBattleScript(RunContext& ctx, std::function<std::optional<std::uint16_t>()> species,
                        int skillIndex, std::uint16_t skillCode);

// RunWildBattle: one run. Counts the battle, logs it, plays the battle and clears the battle-over
// flag. A choice without a species code or a skill code fights nothing: a log line says why, and
// so it does when the monster's species is gone from the list by the time of the battle request.
// Returns whether the loop may go on: false after the over-use notice or on a choice without
// codes.
bool RunWildBattle(RunControl& run, StatusLog& log, const WildChoice& choice);

} // namespace xy
