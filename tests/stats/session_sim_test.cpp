// A session of wild battles against the simulator, recorded end to end: the real loop, the
// dispatcher's bag list after each battle, the recorder's worker and the reader. The simulator
// gives a third of each level's need, so the first pet levels up on the way.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "game/pet_bag_packets.h"
#include "game/pet_request_packets.h"
#include "stats/stats_reader.h"
#include "stats/stats_recorder.h"
#include "tests/auto/battle_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace xy::stats;

namespace {

class RecordedSession : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        SetTimeScale(0.1); // a battle in about half a second
    }
    void TearDown() override {
        ctx.events.store(nullptr);
        BattleOnSimulator::TearDown();
    }
};

PetProgress ProgressOfSimulatorPet(const sim::Pet& pet) {
    return {.species = pet.species, .slot = 1, .level = pet.level, .experience = pet.experience};
}

TEST_F(RecordedSession, WildBattlesAreRecordedWithTheExperienceAndTheRateTheSimulatorGave) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    options.battlesPerLevel = 3;
    StartLoggedIn(options);
    QTemporaryDir folder;
    const auto realStart = std::chrono::steady_clock::now();
    StatsRecorder recorder({.path = StatsDatabasePath(folder.path(), QStringLiteral("123456")),
                            .levelNeed = TableNeed(ctx.reference)});
    ctx.events.store(&recorder);
    int lists = 0;
    client->Routes().petBagListWanted = [] { return true; };
    client->Routes().onPetBagList = [&](Text packetText) {
        PetBag bag = ParsePetBagList(packetText, ctx.reference);
        ctx.petBag.Set(bag);
        recorder.PetBagListed(bag);
        ++lists;
    };
    // The bag as the session begins: the first battle's "before".
    RequestPetBag(ctx.sender);
    ASSERT_TRUE(WaitFor([&] { return lists == 1; }, 10000));
    const sim::Pet before = simulator->WorldState().bag.at(0);

    constexpr int kBattles = 5;
    LoopRunner runner(ctx);
    bool stopped = false;
    QObject::connect(&runner, &LoopRunner::loopStopped, [&] { stopped = true; });
    const WildChoice choice{
        .monsterIndex = 1, .monsterText = "240", .skillIndex = 2, .skillText = "012E"};
    runner.Start({.run = [&](RunControl& run) { return RunWildBattle(run, log, choice); }});
    ASSERT_TRUE(WaitForFrames(kBattleRequest, kBattles));
    runner.RequestStop();
    ASSERT_TRUE(WaitFor([&] { return stopped; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return lists == 1 + kBattles; }, 10000));
    ctx.events.store(nullptr);
    recorder.Flush();

    const sim::Pet after = simulator->WorldState().bag.at(0);
    const LevelNeed need = TableNeed(ctx.reference);
    const std::int64_t given =
        ExperienceGained(ProgressOfSimulatorPet(before), ProgressOfSimulatorPet(after), need)
            .value_or(-1);
    ASSERT_GT(after.level, before.level);

    const std::int64_t nowMs = recorder.NowMs();
    const double realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    StatsReader reader(recorder.Path());
    const StatsSummary summary = reader.Read(RangeAt(recorder.SessionStartMs(), nowMs));
    EXPECT_EQ(summary.session.battles, kBattles);
    EXPECT_EQ(summary.session.unknownExperience, 0);
    EXPECT_EQ(summary.session.experience, given);
    EXPECT_EQ(summary.session.levelUps, after.level - before.level);
    EXPECT_EQ(summary.firstPetLevel, after.level);
    // Per hour of the game's clock, which ran ten times faster than the test's own.
    const double expectedRate = static_cast<double>(given) / (realSeconds / 0.1 / 3600.0);
    EXPECT_NEAR(summary.session.ExperiencePerHour(), expectedRate, expectedRate * 0.02);
}

} // namespace
