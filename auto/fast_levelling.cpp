#include "fast_levelling.h"

#include "auto/battle_messages.h"
#include "session/map_travel.h"
#include "util/gbk.h"
#include "util/wall_clock.h"

#include <array>
#include <charconv>
#include <string>

namespace xy {

namespace {

// The scene entries of the two temples: map-travel bodies with 20101 and 20901 where the travel
// puts the map number.
constexpr char kHeroTempleEntry[] = "000000000000000A00484E85000000000001";
// The bodies differ in four hex digits only: 4E85 is 20101, 51A5 is 20901.
constexpr char kPantheonEntry[] = "000000000000000A004851A5000000000001";

// Species.
constexpr std::uint16_t kLittleFireMonkey = 0x00F0; // 小火猴
constexpr std::uint16_t kFighterSix = 0x00EE;       // 格斗小六
constexpr std::uint16_t kFighterSeven = 0x00EF;     // 格斗小七
constexpr std::uint16_t kBlastMonkey = 0x00F2;      // 火爆猴
// Skills.
constexpr std::uint16_t kFireBurst = 0x012E; // 火焰喷发
constexpr std::uint16_t kLifeFlame = 0x01F1; // 生命火焰
constexpr std::uint16_t kSelfBlast = 0x0022; // 舍身爆破

constexpr int kBetweenRunsMs = 1000;

Message SceneEntry(const char* body) {
    return Packet(Command::ChangeScene, body);
}

// Methods 0 and 1: the pet at position 2 comes in and burns the monster; at most four more
// turns while the battle goes on.
Script TwoPetScript(const char* entry, int afterEntryMs, std::uint16_t species, int afterRequestMs,
                    int afterBurstMs) {
    // The pauses of the first block add up to 9400 ms for method 0 and 5100 ms for method 1,
    // before the further turns.
    return {
        Once({
            {PreBattle(2), 800},
            {SceneEntry(entry), afterEntryMs},
            {BattleRequest(species), afterRequestMs},
            {FollowUp(), 400},
            {Action(kBringInPet, 1, 0x0002), 400},
            {Turn(), 400},
            {Action(kUseSkill, 2, kFireBurst), afterBurstMs},
        }),
        WhileBattleGoesOn(4,
                          {
                              {Turn(), 200},
                              {Action(kUseSkill, 2, kFireBurst), 600},
                          }),
    };
}

// Methods 2 and 3: position 1 heals, then positions 3 and 4 come in one after the other and
// blow themselves up; the battle-over flag is never looked at.
Block FourPetBattle(int afterPreBattleMs, std::uint16_t species) {
    // Holds no scene entry, so that method 3 can enter once and chain three battles. After the
    // first pause, the remaining ones add up to 3700 ms.
    return Once({
        {PreBattle(4), afterPreBattleMs},
        {BattleRequest(species), 400},
        {FollowUp(), 400},
        {Action(kUseSkill, 1, kLifeFlame), 400},
        {Turn(), 300},
        {Action(kBringInPet, 1, 0x0002), 300},
        {Action(kBringInPet, 2, 0x0003), 300},
        {Turn(), 300},
        {Action(kUseSkill, 3, kSelfBlast), 300},
        {Turn(), 300},
        {Action(kBringInPet, 3, 0x0004), 300},
        {Action(kUseSkill, 4, kSelfBlast), 400},
    });
}

int DecimalOrZero(std::string_view text) {
    // from_chars leaves the value alone when it fails, so empty, non-numeric or overflowing text
    // gives 0; "72x" gives 72, as reading ends at the first non-digit.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The pet the method levels (the first of the two-pet methods, the second of the four-pet ones);
// method 3 fights three battles, the others one.
BattleFacts TempleRunFacts(int method) {
    const std::uint16_t firstMonster[kFastMethodCount] = {kLittleFireMonkey, kFighterSix,
                                                          kFighterSeven, kFighterSeven};
    const bool known = method >= 0 && method < kFastMethodCount;
    return {.kind = BattleKind::Temple,
            .monster = known ? firstMonster[method] : 0,
            .petSlot = known ? FastMethodAt(method)->levelledPet : 2,
            .battles = method == 3 ? 3 : 1,
            .templeMethod = method};
}

} // namespace

Text FastRunLogLine(int method, int runCount, const PetRecord& firstPet) {
    const FastMethod* fast = FastMethodAt(method);
    return ConcatTexts(fast ? GbkFromUtf8(fast->logPrefix) : Text(), std::to_string(runCount),
                       GBK(" 次中 | "), firstPet.name, GBK("：现在等级："), firstPet.level,
                       GBK("级，经验："), firstPet.experienceToGo, "\\", firstPet.levelExperience);
}

Script FastMethodScript(int method) {
    switch (method) {
    case 0:
        return TwoPetScript(kHeroTempleEntry, 1000, kLittleFireMonkey, 400, 6000);
    case 1:
        return TwoPetScript(kPantheonEntry, 1500, kFighterSix, 600, 1000);
    case 2:
        return {FourPetBattle(2000, kFighterSeven)};
    case 3:
        // One entry, then three battles: 1500 + (2000 + 1000 + 400) + 3 × 3700 = 16000 ms of
        // pauses.
        return {
            Once({{SceneEntry(kPantheonEntry), 1500}}),
            FourPetBattle(2000, kFighterSeven),
            FourPetBattle(1000, kBlastMonkey),
            FourPetBattle(400, kFighterSix),
        };
    default:
        return {};
    }
}

bool RunFastMethod(RunControl& run, StatusLog& log, int method) {
    RunContext& ctx = run.Context();
    if (!run.Pause(method == 3 ? 1500 : 1000))
        return true;
    const int count = ctx.automation.fastRunCount.fetch_add(1) + 1;
    TravelToMap(ctx, log, kTempleHallMap);
    if (!run.Pause(method <= 1 ? 1000 : 2000))
        return true;
    log.AppendLog(FastRunLogLine(method, count, ctx.petBag.Get().Slot(1)));
    BattleFacts facts = TempleRunFacts(method);
    if (RunEvents* events = ctx.events.load())
        events->BattlesStarted(facts);
    if (!run.Play(FastMethodScript(method)))
        return true;
    facts.map = DecimalOrZero(ctx.scene.Get().mapNumber);
    if (RunEvents* events = ctx.events.load())
        events->BattlesFinished(facts);
    // Progress is a run played to its end: a method's script does not wait for the game to end
    // its battles, so their notices are no measure of it.
    ctx.progressMs.store(WallClockNow().toMSecsSinceEpoch());
    return true;
}

bool BetweenFastRuns(RunControl& run) {
    run.Context().automation.battleOver.store(0);
    return run.Pause(kBetweenRunsMs);
}

} // namespace xy
