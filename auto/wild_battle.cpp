#include "wild_battle.h"

#include "auto/battle_messages.h"
#include "util/gbk.h"
#include "util/wall_clock.h"

#include <charconv>
#include <string>

namespace xy {

namespace {

const Text& NoSpeciesLine() {
    return GBK("所选野怪不在当前场景的野怪列表中，没有它的编号，刷野停止");
}

// from_chars leaves the 0 in place when the text does not start with a number or the number
// overflows; text after the digits is ignored, so "12a" gives 12.
int DecimalOrZero(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

Text WildBattleLogLine(const PetRecord& firstPet, const WildChoice& choice, int battleCount) {
    return ConcatTexts(firstPet.name, GBK("用"), choice.skillText, GBK("和"), choice.monsterText,
                       GBK(" 战斗第 "), std::to_string(battleCount), GBK("次中 |"), firstPet.level,
                       "|", firstPet.experienceToGo, "\\", firstPet.levelExperience);
}

std::optional<std::uint16_t> WildSpecies(const WildMonsterList& monsters, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= monsters.size())
        return std::nullopt;
    return FourDigitCode(monsters[static_cast<std::size_t>(index)].code);
}

std::optional<std::uint16_t> FirstPetSkill(const PetBag& bag, int index) {
    // The empty bag is ruled out before Slot(1) is read, and the index must fall within the four
    // skill codes.
    if (bag.Empty() || index < 0 || index >= 4)
        return std::nullopt;
    return FourDigitCode(bag.Slot(1).skillCodes[static_cast<std::size_t>(index)]);
}

// The script's lambda holds ctx by reference, so ctx must outlive the script; the index and the
// fallback code are copied.
Script WildBattleScript(RunContext& ctx, std::function<std::optional<std::uint16_t>()> species,
                        int skillIndex, std::uint16_t skillCode) {
    // The pet bag is refreshed after every battle-over notice: the code is read again each time.
    auto skill = [&ctx, skillIndex, skillCode]() -> std::optional<std::uint16_t> {
        return FirstPetSkill(ctx.petBag.Get(), skillIndex).value_or(skillCode);
    };
    const int d = kWildStepDelay;
    return {
        Once({
            {PreBattle(1), d},
            {BattleRequest(std::move(species)), d},
            {FollowUp(), d},
            {Action(kUseSkill, 2, skill), d},
        }),
        WhileBattleGoesOn(kWildRepetitions,
                          {
                              {Action(kUseSkill, 2, skill), d},
                              {Turn(), kWildTurnPause},
                          }),
    };
}

bool RunWildBattle(RunControl& run, StatusLog& log, const WildChoice& choice) {
    RunContext& ctx = run.Context();
    const auto species = WildSpecies(ctx.wildMonsters.Get(), choice.monsterIndex);
    const PetBag bag = ctx.petBag.Get();
    const auto skill = FirstPetSkill(bag, choice.skillIndex);
    if (!species) {
        log.AppendLog(NoSpeciesLine());
        return false;
    }
    if (!skill) {
        log.AppendLog(GBK("第一只宠物没有所选技能的编号，刷野停止"));
        return false;
    }
    const int count = ctx.automation.wildBattleCount.fetch_add(1) + 1;
    log.AppendLog(WildBattleLogLine(bag.Slot(1), choice, count));
    BattleFacts facts{.kind = BattleKind::Wild,
                      .map = DecimalOrZero(ctx.scene.Get().mapNumber),
                      .monster = *species,
                      .skill = *skill};
    if (RunEvents* events = ctx.events.load())
        events->BattlesStarted(facts);
    // The monster is the one at the chosen place of the list when the battle is requested, on
    // the map of that moment: the statistics record the battle fought.
    bool monsterGone = false;
    auto requested = [&ctx, &facts, &monsterGone, index = choice.monsterIndex] {
        const auto code = WildSpecies(ctx.wildMonsters.Get(), index);
        if (code) {
            facts.monster = *code;
            facts.map = DecimalOrZero(ctx.scene.Get().mapNumber);
        }
        monsterGone = !code;
        return code;
    };
    if (!run.Play(WildBattleScript(ctx, requested, choice.skillIndex, *skill))) {
        if (monsterGone)
            log.AppendLog(NoSpeciesLine());
        return false;
    }
    if (RunEvents* events = ctx.events.load())
        events->BattlesFinished(facts);
    // Progress is a battle the game has ended: one it never answered is no sign of life.
    if (ctx.automation.battleOver.exchange(0) != 0)
        ctx.progressMs.store(WallClockNow().toMSecsSinceEpoch());
    return ctx.automation.suspended.load() == 0;
}

} // namespace xy
