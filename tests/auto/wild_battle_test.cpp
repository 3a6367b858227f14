// The wild battle loop: its log line, the codes it reads, and its battles on the simulator's
// record, in order and with their pauses, on the scaled clock.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "battle_fixture.h"
#include "game/profile_packets.h"
#include "sim/messages.h"

#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using namespace xy;
using namespace xy::test;

namespace {

// Checks the wild battle loop from its pure helpers up to whole battles played against the
// simulator. The helper tests pin the log line and the lookup of codes by index. The loop tests
// log in, start a LoopRunner that repeats RunWildBattle, and compare the messages the simulator
// recorded, their gaps, the log and the counters in ctx. RequestStop lets the battle in hand
// finish, so a stop right after the start gives exactly one battle. The stop callback raises a
// counter that the tests wait on before they read results.
WildChoice FireOnDragon() {
    return {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")};
}

// The line ends with the level, the experience still to go and the level's total, here 12, 150 and
// 216, taken as the record's text rather than computed. That is why the word for the top level can
// stand in both experience places in the second half.
TEST(WildBattle, LogLine) {
    PetRecord pet;
    pet.name = GBK("喵喵");
    pet.level = "12";
    pet.experienceToGo = "150";
    pet.levelExperience = "216";
    const WildChoice choice{0, GBK("013|火苗龙"), 0, GBK("猫之手")};
    EXPECT_EQ(WildBattleLogLine(pet, choice, 3),
              GBK("喵喵用猫之手和013|火苗龙 战斗第 3次中 |12|150\\216"));
    pet.experienceToGo = pet.levelExperience = GBK("满级");
    EXPECT_EQ(WildBattleLogLine(pet, choice, 120),
              GBK("喵喵用猫之手和013|火苗龙 战斗第 120次中 |12|满级\\满级"));
}

// Places count from 0, and one gives a code only when it exists and its text is not empty. Place 2
// of the monsters exists but has an empty code, place 3 lies past the list's end, and both give
// nullopt, as does -1. The pet's skills reach one place further, to 3. Monster codes are read as
// hexadecimal: "00F0" gives 0x00F0, which is 240.
TEST(WildBattle, CodesAtTheCurrentIndexesOnly) {
    const WildMonsterList monsters = {{"000D", "013", {}}, {"00F0", "240", {}}, {"", "", {}}};
    const PetBag bag = BagWithFirstPet();
    struct Case {
        int index;
        std::optional<std::uint16_t> species;
        std::optional<std::uint16_t> skill;
    };
    const Case cases[] = {
        {0, 0x000D, 0x0001},
        {1, 0x00F0, 0x012E},
        {2, std::nullopt, 0x01F1},
        {3, std::nullopt, 0x0022},
        {4, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildSpecies(monsters, c.index), c.species) << c.index;
        EXPECT_EQ(FirstPetSkill(bag, c.index), c.skill) << c.index;
    }
    // An empty bag has no first pet, so even place 0 must give nothing.
    EXPECT_EQ(FirstPetSkill(PetBag{}, 0), std::nullopt);
}

class WildLoop : public BattleOnSimulator {
protected:
    // Members are destroyed only after TearDown, so the runner, which was built on ctx, has to go
    // before the base class takes its side down.
    void TearDown() override {
        runner.reset();
        BattleOnSimulator::TearDown();
    }

    // Keeps one runner for the whole test, so a second call restarts the same loop. The run lambda
    // holds its own copy of the choice because it is called after this function has returned.
    void StartLoop(WildChoice choice = FireOnDragon()) {
        if (!runner)
            runner = std::make_unique<LoopRunner>(ctx);
        runner->Start(
            {.run = [this, choice](RunControl& run) { return RunWildBattle(run, log, choice); },
             .stopped = [this] { ++stopped; }});
    }
    // Waits until the loop has stopped and tidied up, then a while longer to see that nothing
    // more is sent.
    void WaitStopped(int times = 1) {
        // The counter is not reset within a test, so the caller passes the total it expects: 2
        // after a second start. A failed ASSERT in this helper ends only the helper; the test
        // itself goes on.
        ASSERT_TRUE(WaitFor([&] { return stopped >= times; }, 60000));
        // The last message was handed to the socket before the tidy-up; let it arrive.
        Pump(ScaledMs(500));
        const std::size_t frames = BattleFrames().size();
        // The two readings of the record must agree; a message from a loop that only seemed to
        // have stopped would raise the second.
        Pump(ScaledMs(2000));
        EXPECT_EQ(BattleFrames().size(), frames) << "sent after the loop stopped";
    }

    std::unique_ptr<LoopRunner> runner;
    int stopped = 0;
};

// The opening action is the first of the three that the simulator counts, frames[4] the second and
// frames[6] the third. The end notice comes in the pause after frames[6], yet the turn message of
// that repetition still goes out; only the next repetition is dropped.
TEST_F(WildLoop, FirstBattleOpensWithFourStepsEachFollowedByTheStepDelay) {
    StartLoggedIn(); // the simulator ends a battle after the third skill action
    StartLoop();
    runner->RequestStop(); // one battle
    WaitStopped();

    const auto frames = BattleFrames();
    // Four steps; the repeated action and turn once; the third action ends the battle during its
    // pause, so the next repetition is not sent.
    const std::vector<std::uint32_t> commands = {kPreBattlePerPet, kBattleRequest, kBattleFollowUp,
                                                 kBattleAction,    kBattleAction,  kBattleTurn,
                                                 kBattleAction,    kBattleTurn};
    ASSERT_EQ(frames.size(), commands.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].command, commands[i]) << i;
    EXPECT_EQ(Body(frames[0]), "000000000000000C000000060102000000000001");
    // The request carries 0x000D for the chosen monster, and the actions below carry 0x012E, the
    // code of the first pet's skill at place 1. Both come from the choice's indexes, not from its
    // names.
    EXPECT_EQ(Body(frames[1]), "0000000000000009010000000D00000000");
    EXPECT_EQ(Body(frames[2]), "000000000000000400000000");
    for (std::size_t i : {3u, 4u, 6u})
        EXPECT_EQ(Body(frames[i]), "000000000000000601020000012E") << i;
    // The gap from frames[3] to frames[4] is a full step delay too, so the first repetition waits
    // like an opening step. Only the gap from a turn to the next action is short.
    for (std::size_t i = 1; i <= 5; ++i)
        EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), 1255);
    EXPECT_PAUSE(Gap(frames[5], frames[6]), 100);
    EXPECT_PAUSE(Gap(frames[6], frames[7]), 1255);

    const Text line = GBK("·喵喵用火焰喷发和013|火苗龙 战斗第 1次中 |12|150\\216\r\n\r\n");
    EXPECT_TRUE(log.Content().ends_with(line)) << QStringFromGbk(log.Content()).toStdString();
    // A flag left set would make the next battle look finished and lose its repetitions.
    EXPECT_EQ(ctx.automation.battleOver.load(), 0); // cleared at the end of the battle
    EXPECT_EQ(simulator->BattlesEnded(), 1);
}

TEST_F(WildLoop, VipOpensWithTheAllPetsForm) {
    sim::SimulatorOptions options;
    options.vip = true;
    StartLoggedIn(options);
    // Checked before the loop starts, so that a login that did not set the flag is told apart from
    // a loop that ignores it.
    ASSERT_EQ(ctx.automation.vip.load(), 1);
    StartLoop();
    runner->RequestStop();
    WaitStopped();
    const auto frames = BattleFrames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].command, kPreBattleAll);
    EXPECT_EQ(frames[1].command, kBattleRequest);
    EXPECT_EQ(Count(kPreBattlePerPet), 0u);
}

// With one action per battle the opening action already ends it, so each battle is just its four
// opening messages. The full delay also holds between frames[3] and frames[4], the last message of
// one battle and the first of the next.
TEST_F(WildLoop, BattleOverDuringTheFirstActionsPauseGoesStraightToTheNextBattle) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    StartLoop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    // The stop comes once the second battle is requested: that battle plays to its end and a third
    // does not begin, which gives 2 * 4 = 8 messages.
    runner->RequestStop();
    WaitStopped();

    const auto frames = BattleFrames();
    const std::vector<std::uint32_t> battle = {kPreBattlePerPet, kBattleRequest, kBattleFollowUp,
                                               kBattleAction};
    ASSERT_EQ(frames.size(), 2 * battle.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].command, battle[i % 4]) << i;
        if (i > 0)
            EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), 1255);
    }
    EXPECT_EQ(Count(kBattleTurn), 0u);
}

// Five repetitions are the loop's own limit when no end notice comes: 4 opening messages + 5 * 2 =
// 14 for each battle. That makes six actions, far below the 1000 the simulator waits for.
TEST_F(WildLoop, WithoutABattleOverNoticeExactlyFiveRepetitionsFollow) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1000; // the battle never ends
    StartLoggedIn(options);
    StartLoop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    runner->RequestStop();
    WaitStopped();

    const auto frames = BattleFrames();
    ASSERT_EQ(frames.size(), 2u * 14u);
    for (std::size_t battle = 0; battle < 2; ++battle) {
        const std::size_t first = battle * 14;
        for (std::size_t rep = 0; rep < 5; ++rep) {
            const auto& action = frames[first + 4 + 2 * rep];
            const auto& turn = frames[first + 5 + 2 * rep];
            EXPECT_EQ(action.command, kBattleAction);
            EXPECT_EQ(Body(action), "000000000000000601020000012E");
            EXPECT_EQ(turn.command, kBattleTurn);
            // The earlier frame is the message just before this action: the opening action for rep
            // 0, otherwise the turn of the repetition before. In the second battle, rep 2 compares
            // frames 14 + 3 + 4 = 21 and 22.
            EXPECT_PAUSE(Gap(frames[first + 3 + 2 * rep], action), rep == 0 ? 1255 : 100);
            EXPECT_PAUSE(Gap(action, turn), 1255);
        }
    }
    // The next battle starts right after the last turn message's 100 ms.
    EXPECT_EQ(frames[14].command, kPreBattlePerPet);
    EXPECT_PAUSE(Gap(frames[13], frames[14]), 100);
}

// What the health rule reads: the time of the last battle the game ended, none for a battle it
// never ends.
class WildProgress : public WildLoop {
protected:
    // Plays one battle on a fresh login and tells whether it left a time in progressMs, where zero
    // stands for none. The loop sends at most six actions, so 3 brings the end notice and 1000
    // does not.
    bool ProgressAfterOneBattle(int skillActionsPerBattle) {
        sim::SimulatorOptions options;
        options.skillActionsPerBattle = skillActionsPerBattle;
        StartLoggedIn(options);
        StartLoop();
        runner->RequestStop(); // one battle
        WaitStopped();
        return ctx.progressMs.load() != 0;
    }
};

TEST_F(WildProgress, ABattleTheGameEndedCounts) {
    EXPECT_TRUE(ProgressAfterOneBattle(3));
}

TEST_F(WildProgress, ABattleTheGameNeverEndedDoesNot) {
    EXPECT_FALSE(ProgressAfterOneBattle(1000));
}

// The first battle uses up the allowance of one, and the request for the second brings the notice.
// The loop then stops without any RequestStop. With suspended set, the next start plays one battle
// and stops again: 2 + 1 = 3 requests.
TEST_F(WildLoop, OveruseStopsTheLoopAfterTheCurrentBattleAndEveryLaterStartRunsOneBattle) {
    sim::SimulatorOptions options;
    options.overuseBattles = 1;
    options.overuseWindowSeconds = 3600;
    StartLoggedIn(options);
    StartLoop();
    WaitStopped(); // stops by itself
    EXPECT_EQ(Count(kBattleRequest), 2u);
    EXPECT_EQ(ctx.automation.suspended.load(), 1);
    EXPECT_FALSE(runner->Running());
    // The refused battle still plays its steps, without repetitions: the notice set the flag.
    const auto frames = BattleFrames();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames.back().command, kBattleAction);
    EXPECT_EQ(frames[frames.size() - 4].command, kPreBattlePerPet);
    EXPECT_NE(log.Content().find(GBK("由于刷级太快，您的账号被封停1个小时")), Text::npos);

    StartLoop();
    WaitStopped(2);
    EXPECT_EQ(Count(kBattleRequest), 3u);
    // The refused battle is counted as well: three requests, a count of three.
    EXPECT_EQ(ctx.automation.wildBattleCount.load(), 3);
}

// Starting again must not restart the numbering: two battles, a stop, then one more is logged as
// the third. The missing fourth line shows that the second start played only one.
TEST_F(WildLoop, TheBattleCountCarriesOnAcrossAStopAndAStart) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    StartLoop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    runner->RequestStop();
    WaitStopped();
    StartLoop();
    runner->RequestStop();
    WaitStopped(2);
    EXPECT_EQ(Count(kBattleRequest), 3u);
    const Text content = log.Content();
    EXPECT_NE(content.find(GBK(" 战斗第 3次中 |")), Text::npos);
    EXPECT_EQ(content.find(GBK(" 战斗第 4次中 |")), Text::npos);
}

// Each case leaves one code unfound: a monster place without a code, an empty bag, a skill place
// past the pet's last. The loop then ends by itself, before the first message and before the count
// goes up.
TEST_F(WildLoop, AChoiceWithoutCodesFightsNothingAndSaysWhy) {
    StartLoggedIn();
    struct Case {
        WildChoice choice;
        bool emptyBag;
        const char* why;
    };
    const Case cases[] = {
        {{3, GBK("240|小火猴"), 1, GBK("火焰喷发")}, false, "野怪"},
        {{0, GBK("013|火苗龙"), 1, GBK("火焰喷发")}, true, "技能"},
        {{0, GBK("013|火苗龙"), 4, {}}, false, "技能"},
    };
    for (const auto& c : cases) {
        ctx.petBag.Set(c.emptyBag ? PetBag{} : BagWithFirstPet());
        // Two cases in a row expect the same word, so without a new line the search below could
        // find the reason written by the case before.
        log.AppendLog(""); // a fresh last line
        const int before = stopped;
        StartLoop(c.choice);
        WaitStopped(before + 1);
        // The record and the count are not cleared between cases, so a zero here also covers the
        // cases before.
        EXPECT_EQ(BattleFrames().size(), 0u);
        EXPECT_EQ(ctx.automation.wildBattleCount.load(), 0);
        const Text content = log.Content();
        const Text lastLine = content.substr(content.rfind(GBK("·")));
        EXPECT_NE(lastLine.find(GbkFromUtf8(c.why)), Text::npos)
            << QStringFromGbk(lastLine).toStdString();
    }
}

// The monsters of another scene arrive between the pre-battle request and the battle request (a
// travel meanwhile): the request takes the species now at the chosen place of the list, and none
// is requested when that place is gone.
struct ListChangeCase {
    const char* name;
    int monsterIndex;
    std::vector<std::uint16_t> newScene;
    const char* requestBody; // nullptr: no battle request, the loop stops saying why
};

// gtest calls this to show the parameter in its output; without it the struct would appear as raw
// bytes.
void PrintTo(const ListChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class WildListChange : public WildLoop, public testing::WithParamInterface<ListChangeCase> {};

// The battles that the statistics would record as fought.
struct FinishedBattles : RunEvents {
    void BattlesStarted(const BattleFacts&) override {}
    // The lock lets reports and readings come from different threads; Monsters returns a copy so
    // that the caller holds no reference into the guarded list.
    void BattlesFinished(const BattleFacts& facts) override {
        const std::lock_guard lock(mutex);
        monsters.push_back(facts.monster);
    }
    void CreditCycleFinished(const CreditAward&) override {}
    std::vector<int> Monsters() {
        const std::lock_guard lock(mutex);
        return monsters;
    }
    std::mutex mutex;
    std::vector<int> monsters;
};

// The reply hook adds the new list to the answer to the pre-battle request, the route stores it in
// ctx, and the step delay before the battle request leaves time for both. In the first case place
// 0 changes from 0x000D to 0x0021. In the second the new list has only place 0, so place 1 yields
// no species and the loop ends after one message.
TEST_P(WildListChange, TheBattleRequestTakesTheSpeciesOfTheListAsItStandsThen) {
    const ListChangeCase& c = GetParam();
    StartLoggedIn();
    client->Routes().onWildMonsterList = [this](Text packetText) {
        ctx.wildMonsters.Set(ParseWildMonsterList(packetText, ctx.reference));
    };
    simulator->SetReplyHook(
        [monsters = c.newScene](const sim::ZoneFrame& request, sim::Outgoing& answer) {
            // This login is without VIP, so the per-pet form is the one that opens the battle; the
            // hook would not fire on the all-pets form.
            if (request.command == kPreBattlePerPet)
                answer.writes.append(sim::BuildWildMonsters(request.sessionPrefix, monsters));
        });
    FinishedBattles finished;
    ctx.events.store(&finished);
    const WildChoice choice{c.monsterIndex, GBK("013|火苗龙"), 1, GBK("火焰喷发")};
    StartLoop(choice);
    runner->RequestStop(); // one battle
    WaitStopped();
    // The runner lives until TearDown but finished only until the end of this function, so the
    // pointer is withdrawn before it dangles.
    ctx.events.store(nullptr);

    const auto requests = simulator->FramesWithCommand(kBattleRequest);
    if (c.requestBody != nullptr) {
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(Body(requests[0]), c.requestBody);
        EXPECT_EQ(BattleFrames().size(), 8u); // the whole battle
        // The statistics must get the species that was requested, 0x0021, and not 13 (0x000D),
        // which the choice's text still names.
        EXPECT_EQ(finished.Monsters(), std::vector<int>{0x0021});
    } else {
        EXPECT_TRUE(requests.empty());
        EXPECT_EQ(BattleFrames().size(), 1u); // the pre-battle request only
        EXPECT_TRUE(finished.Monsters().empty());
        const Text content = log.Content();
        EXPECT_NE(content.substr(content.rfind(GBK("·"))).find(GBK("野怪")), Text::npos)
            << QStringFromGbk(content).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, WildListChange,
                         testing::Values(ListChangeCase{"AnotherSpeciesAtTheChosenPlace",
                                                        0,
                                                        {0x0021, 0x000D},
                                                        "0000000000000009010000002100000000"},
                                         ListChangeCase{
                                             "TheChosenPlaceGone", 1, {0x0021}, nullptr}),
                         [](const testing::TestParamInfo<ListChangeCase>& info) {
                             // gtest needs these suffixes to be unique and made of letters, digits
                             // and underscores, which binds the name of a new case too.
                             return std::string(info.param.name);
                         });

} // namespace
