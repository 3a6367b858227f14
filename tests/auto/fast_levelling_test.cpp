// Fast levelling in the temples: the four methods' runs on the simulator's record, in order, with
// their bodies and their pauses on the scaled clock, and the run count across stops and starts.

#include "auto/fast_levelling.h"
#include "auto/loop_runner.h"
#include "battle_fixture.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;

namespace {

constexpr std::uint32_t kChangeScene = 0x00030004;
const std::string kHeroTempleEntry = "000000000000000A00484E85000000000001";
const std::string kPantheonEntry = "000000000000000A004851A5000000000001";
const std::string kFourZeros = "000000000000000400000000";
const std::string kBurst = "000000000000000601020000012E";

TEST(FastLevelling, LogLine) {
    PetRecord pet;
    pet.name = GBK("喵喵");
    pet.level = "25";
    pet.experienceToGo = "120";
    pet.levelExperience = "560";
    EXPECT_EQ(FastRunLogLine(1, 7, pet),
              GBK("刷万神殿 7 次中 | 喵喵：现在等级：25级，经验：120\\560"));
    EXPECT_EQ(FastRunLogLine(0, 1, pet),
              GBK("刷英雄神殿 1 次中 | 喵喵：现在等级：25级，经验：120\\560"));
    EXPECT_EQ(FastMethodAt(4), nullptr);
    EXPECT_EQ(FastMethodAt(-1), nullptr);
}

class FastLoop : public BattleOnSimulator {
protected:
    void TearDown() override {
        runner.reset();
        BattleOnSimulator::TearDown();
    }

    static sim::SimulatorOptions On(int map, bool vip, int skillActionsPerBattle = 3) {
        sim::SimulatorOptions options;
        options.startMap = map;
        options.vip = vip;
        options.skillActionsPerBattle = skillActionsPerBattle;
        return options;
    }

    void StartMethod(int method) {
        if (!runner)
            runner = std::make_unique<LoopRunner>(ctx);
        runner->Start(
            {.run = [this, method](RunControl& run) { return RunFastMethod(run, log, method); },
             .betweenRuns = BetweenFastRuns,
             .stopped = [this] { ++stopped; }});
    }
    // One run: started and at once asked to stop, which takes effect at the end of the run.
    void PlayOneRun(int method) {
        StartMethod(method);
        runner->RequestStop();
        ASSERT_TRUE(WaitFor([&] { return stopped >= 1; }, 60000));
        Pump(ScaledMs(500)); // the last message was handed to the socket before the end
    }

    // The messages of the run in order: battle messages and scene changes.
    std::vector<sim::ZoneFrame> RunFrames() const {
        std::vector<sim::ZoneFrame> frames;
        for (auto& frame : simulator->Frames())
            if (IsBattleMessage(frame.command) || frame.command == kChangeScene)
                frames.push_back(frame);
        return frames;
    }

    std::unique_ptr<LoopRunner> runner;
    int stopped = 0;
};

struct ClosingCase {
    int skillActionsPerBattle; // the simulator ends the battle after this many skill actions
    int pairs;                 // closing turn-and-burst pairs sent
};

class MethodZero : public FastLoop, public testing::WithParamInterface<ClosingCase> {};

TEST_P(MethodZero, FromTheTempleHallWithVip) {
    const ClosingCase c = GetParam();
    StartLoggedIn(On(72, true, c.skillActionsPerBattle));
    PlayOneRun(0);

    const auto frames = RunFrames();
    const std::vector<std::pair<std::uint32_t, std::string>> opening = {
        {kPreBattleAll, kFourZeros},
        {kChangeScene, kHeroTempleEntry},
        {kBattleRequest, "000000000000000901000000F000000000"},
        {kBattleFollowUp, kFourZeros},
        {kBattleAction, "0000000000000006020100000002"},
        {kBattleTurn, kFourZeros},
        {kBattleAction, kBurst},
    };
    ASSERT_EQ(frames.size(), opening.size() + 2u * static_cast<std::size_t>(c.pairs));
    for (std::size_t i = 0; i < opening.size(); ++i) {
        EXPECT_EQ(frames[i].command, opening[i].first) << i;
        EXPECT_EQ(Body(frames[i]), opening[i].second) << i;
    }
    // The pauses are the player's business (its own tests); here the one that sets the method
    // apart: 6000 ms after the burst before the first closing pair.
    for (int pair = 0; pair < c.pairs; ++pair) {
        const std::size_t turn = opening.size() + 2u * static_cast<std::size_t>(pair);
        EXPECT_EQ(frames[turn].command, kBattleTurn);
        EXPECT_EQ(frames[turn + 1].command, kBattleAction);
        EXPECT_EQ(Body(frames[turn + 1]), kBurst);
    }
    if (c.pairs > 0)
        EXPECT_PAUSE(Gap(frames[opening.size() - 1], frames[opening.size()]), 6000);
    // Already on map 72: the travel sends nothing.
    EXPECT_NE(log.Content().find(GBK("您正在当前地图哟")), Text::npos);
    EXPECT_NE(log.Content().find(GBK("·刷英雄神殿 1 次中 | 喵喵：现在等级：12级，经验：150\\216")),
              Text::npos);
}

INSTANTIATE_TEST_SUITE_P(ClosingPairs, MethodZero,
                         testing::Values(ClosingCase{10, 4}, // no notice: all four pairs
                                         ClosingCase{1, 0},  // notice during the 6000 ms
                                         ClosingCase{2, 1}), // notice after the first pair
                         [](const testing::TestParamInfo<ClosingCase>& info) {
                             return std::to_string(info.param.pairs) + "Pairs";
                         });

TEST_F(FastLoop, MethodTwoWithoutVipAsksForFourPetsAndEntersNoScene) {
    StartLoggedIn(On(72, false));
    PlayOneRun(2);

    const auto frames = RunFrames();
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {kPreBattlePerPet, "000000000000000C000000060102000000000001"},
        {kPreBattlePerPet, "000000000000000C000000060202000000000001"},
        {kPreBattlePerPet, "000000000000000C000000060302000000000001"},
        {kPreBattlePerPet, "000000000000000C000000060402000000000001"},
        {kBattleRequest, "000000000000000901000000EF00000000"},
        {kBattleFollowUp, kFourZeros},
        {kBattleAction, "00000000000000060101000001F1"},
        {kBattleTurn, kFourZeros},
        {kBattleAction, "0000000000000006020100000002"},
        {kBattleAction, "0000000000000006020200000003"},
        {kBattleTurn, kFourZeros},
        {kBattleAction, "0000000000000006010300000022"},
        {kBattleTurn, kFourZeros},
        {kBattleAction, "0000000000000006020300000004"},
        {kBattleAction, "0000000000000006010400000022"},
    };
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames[i].command, expected[i].first) << i;
        EXPECT_EQ(Body(frames[i]), expected[i].second) << i;
    }
    // Four per-pet requests 100 ms apart, then 2000 ms before the battle request.
    for (std::size_t i = 1; i <= 3; ++i)
        EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), 100);
    EXPECT_PAUSE(Gap(frames[3], frames[4]), 2000);
    EXPECT_TRUE(simulator->FramesWithCommand(kChangeScene).empty());
}

TEST_F(FastLoop, MethodThreeFromAnotherMapTravelsFirstThenFightsThreeBattles) {
    SetTimeScale(0.05); // no pause is measured here
    StartLoggedIn(On(25, true));
    PlayOneRun(3);

    std::vector<std::string> sequence; // what came, as short names
    for (const auto& frame : RunFrames()) {
        if (frame.command == kChangeScene)
            sequence.push_back(Body(frame) == kPantheonEntry ? "entry" : "travel " + Body(frame));
        else if (frame.command == kPreBattleAll)
            sequence.push_back("pre");
        else if (frame.command == kBattleRequest)
            sequence.push_back("battle " + Body(frame).substr(22, 4));
    }
    const std::vector<std::string> expected = {"travel 000000000000000A00190048000000000001",
                                               "entry",
                                               "pre",
                                               "battle 00EF",
                                               "pre",
                                               "battle 00F2",
                                               "pre",
                                               "battle 00EE"};
    EXPECT_EQ(sequence, expected);
}

TEST_F(FastLoop, TheRunCountCarriesOnAcrossAStopAndAnotherMethod) {
    SetTimeScale(0.05); // no pause is measured here
    StartLoggedIn(On(72, true));
    StartMethod(0);
    ASSERT_TRUE(WaitFor(
        [&] { return log.Content().find(GBK("刷英雄神殿 2 次中 | ")) != Text::npos; }, 60000));
    runner->RequestStop();
    ASSERT_TRUE(WaitFor([&] { return stopped >= 1; }, 60000));
    StartMethod(2);
    ASSERT_TRUE(WaitFor(
        [&] { return log.Content().find(GBK("·刷万神殿 3 次中 | ")) != Text::npos; }, 60000));
    EXPECT_EQ(ctx.automation.fastRunCount.load(), 3);
}

TEST_F(FastLoop, TheOveruseNoticeDoesNotStopAMethod) {
    SetTimeScale(0.05); // no pause is measured here
    sim::SimulatorOptions options = On(72, true);
    options.overuseBattles = 1; // the second battle request is answered with the notice
    StartLoggedIn(options);
    StartMethod(2);
    // Every battle request after the first is answered with the notice; on a slow machine one of
    // them may reach the client behind another packet in the same chunk, so the test waits for
    // the first that is seen instead of naming which one.
    ASSERT_TRUE(WaitFor([&] { return ctx.automation.suspended.load() == 1; }, 60000));
    const int runsWhenSuspended = ctx.automation.fastRunCount.load();
    ASSERT_TRUE(
        WaitFor([&] { return ctx.automation.fastRunCount.load() >= runsWhenSuspended + 2; }, 60000))
        << "the method goes on after the notice";
    EXPECT_TRUE(runner->Running());
    EXPECT_EQ(stopped, 0);
}

} // namespace

namespace {

// What the health rule reads: every method's run played to its end counts as progress, whether
// or not the game ended its battles.
class FastProgress : public FastLoop, public testing::WithParamInterface<int> {};

TEST_P(FastProgress, ARunPlayedToItsEndCounts) {
    SetTimeScale(0.05); // no pause is measured here
    StartLoggedIn(On(72, true));
    ctx.progressMs.store(0);
    PlayOneRun(GetParam());
    EXPECT_NE(ctx.progressMs.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, FastProgress, testing::Values(0, 1, 2, 3));

} // namespace
