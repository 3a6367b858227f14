// The features that are no loop, without a window, on the game simulator: the pet bag wanted only
// while someone shows it and its actions' requests, the statistics' export in words, the packet
// log's records while watched, travel from the map's list, and the plan's stop as the loop's own
// stop click.

#include "play/map_controller.h"
#include "play/packet_log_controller.h"
#include "play/pet_bag_controller.h"
#include "play/plan_controller.h"
#include "play/statistics_controller.h"
#include "sim/messages.h"
#include "stats/stats_recorder.h"
#include "tests/auto/battle_fixture.h"
#include "tests/play/fake_loops.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 5000;

class FeaturesOnSimulator : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        StartLoggedIn();
    }
    void TearDown() override {
        bag.reset();
        BattleOnSimulator::TearDown();
    }

    void MakeBag() {
        bag = std::make_unique<play::PetBagController>(
            ctx, bagModel, client->Routes(),
            play::PetBagController::Options{pictures.path(), simulator->WebBase().toStdString()},
            wildModel);
    }
    bool Logged(const QString& line) const {
        return log.Content().find(GbkFromQString(line)) != std::string::npos;
    }

    QTemporaryDir pictures;
    WildBattleModel wildModel;
    PetBagModel bagModel{ctx};
    std::unique_ptr<play::PetBagController> bag;
};

TEST_F(FeaturesOnSimulator, TheBagIsWantedOnlyWhileSomeoneShowsIt) {
    MakeBag();
    const auto& wanted = client->Routes().petBagListWanted;
    ASSERT_TRUE(wanted);
    EXPECT_FALSE(wanted()) << "nobody has said that the bag is shown";
    bool shown = true;
    bag->WatchBag([&shown] { return shown; });
    EXPECT_TRUE(wanted());
    shown = false;
    EXPECT_FALSE(wanted());
}

// A client without windows that shows the bag (as the control channel's bag does) gets the list,
// pet 1's skills for the wild battle's model and the candidates of the pet it shows.
TEST_F(FeaturesOnSimulator, AWatchedBagIsListedWithItsCandidates) {
    MakeBag();
    bag->WatchBag([] { return true; });
    bag->WatchSkills([] { return true; });
    QSignalSpy candidates(bag.get(), &play::PetBagController::candidatesToShow);
    QSignalSpy listed(bag.get(), &play::PetBagController::petBagListed);
    bag->BagButtonPressed();
    ASSERT_TRUE(listed.wait(kWait));
    EXPECT_FALSE(bagModel.Bag().Empty());
    EXPECT_FALSE(wildModel.SkillSlots().first().isEmpty());
    ASSERT_TRUE(WaitFor([&] { return candidates.count() >= 1; }, kWait));
    EXPECT_EQ(Count(sim::kSkillCandidates), 1u);
}

// 替  换 without a skill and a candidate chosen says both, sends no replacement, and asks for the
// bag again as after every replacement.
TEST_F(FeaturesOnSimulator, AReplacementWithoutAChoiceSaysWhatIsMissing) {
    MakeBag();
    QStringList messages;
    QObject::connect(bag.get(), &play::PetBagController::messageToShow,
                     [&messages](const QString& text) { messages << text; });
    bag->ReplaceSkill(0, -1);
    EXPECT_EQ(messages, (QStringList{u"请选择要被替换的技能"_s, u"请选择要替换的技能"_s}));
    ASSERT_TRUE(WaitForFrames(sim::kPetBagList, 1, kWait));
    EXPECT_EQ(Count(0x000B000E), 0u) << "no replacement";
}

TEST_F(FeaturesOnSimulator, TheStatisticsExportSaysHowItWent) {
    QTemporaryDir folder;
    play::StatisticsController statistics(ctx, log, folder.filePath(u"stats-123456.sqlite"_s));
    statistics.Recorder().ConnectionLost();
    statistics.Recorder().Flush();
    EXPECT_EQ(statistics.SuggestedCsvPath(), folder.filePath(u"stats-123456.csv"_s));
    QSignalSpy exported(&statistics, &play::StatisticsController::exported);

    const QString good = folder.filePath(u"figures.csv"_s);
    statistics.ExportTo(good);
    ASSERT_EQ(exported.count(), 1);
    EXPECT_EQ(exported.at(0).at(0).toString(), u"已导出："_s + QDir::toNativeSeparators(good));
    EXPECT_TRUE(exported.at(0).at(1).toBool());
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_FALSE(Logged(u"统计导出失败"_s));

    const QString missing = folder.filePath(u"missing/figures.csv"_s);
    statistics.ExportTo(missing);
    ASSERT_EQ(exported.count(), 2);
    EXPECT_TRUE(exported.at(1).at(0).toString().startsWith(u"统计导出失败："_s +
                                                           QDir::toNativeSeparators(missing)));
    EXPECT_FALSE(exported.at(1).at(1).toBool());
    EXPECT_TRUE(Logged(u"统计导出失败"_s));
}

TEST_F(FeaturesOnSimulator, ThePacketLogHandsOnItsRecordsOnlyWhileWatched) {
    play::PacketLogController lines(ctx.packetLog);
    std::vector<std::vector<PacketRecord>> logged;
    QObject::connect(
        &lines, &play::PacketLogController::recordsLogged,
        [&logged](const std::vector<PacketRecord>& records) { logged.push_back(records); });
    MakeBag();
    bag->LoopWindowOpened(); // a request out, and the list in
    ASSERT_TRUE(WaitForFrames(sim::kPetBagList, 1, kWait));
    lines.Refresh();
    EXPECT_TRUE(logged.empty()) << "nothing is kept for nobody";

    lines.Watch(true);
    EXPECT_TRUE(ctx.packetLog.Enabled());
    bag->LoopWindowOpened();
    ASSERT_TRUE(WaitFor([&] { return !logged.empty(); }, kWait));
    ASSERT_FALSE(logged.front().empty());
    EXPECT_EQ(logged.front().front().direction, PacketDirection::ToServer);
    lines.Watch(false);
    EXPECT_FALSE(ctx.packetLog.Enabled());
}

TEST_F(FeaturesOnSimulator, TheMapsSlotTravelsAndAnEmptySlotSendsNothing) {
    MapModel model;
    play::MapController map(model, ctx, log);
    map.ViewOpened();
    map.TravelToSlot(0); // no region chosen: no map
    map.ShowRegion(1);
    const Text destination = model.MapIdAt(3);
    ASSERT_FALSE(destination.empty());
    ctx.scene.Set({.mapCode = "0068", .mapNumber = "104", .mapName = {}});
    ASSERT_NE(destination, "104");
    map.TravelToSlot(3);
    ASSERT_TRUE(WaitForFrames(sim::kChangeScene, 1, kWait));
    EXPECT_EQ(Count(sim::kChangeScene), 1u);
}

// A loop that notes how it was stopped.
class NotedLoop : public FakeLoop {
public:
    using FakeLoop::FakeLoop;
    void StopRunning() override {
        ++stops;
        FakeLoop::StopRunning();
    }
    int stops = 0;
};

TEST_F(FeaturesOnSimulator, ThePlansStopIsTheRunningLoopsOwnStop) {
    QTemporaryDir folder;
    QFile file(folder.filePath(u"plan.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[task1]\nkind = credit\nproject = 2\nuntil = minutes:30\n");
    file.close();
    FakeLoops loops(ctx);
    NotedLoop credit(ctx);
    play::LoopStarter starter(loops.views, ctx, log,
                              {&loops.wild, &loops.wildModel, &loops.fast, &loops.fastModel,
                               &credit, &loops.creditModel});
    play::PlanController plan(folder.path(), ctx, log, starter);
    ASSERT_TRUE(plan.Start());
    ASSERT_TRUE(WaitFor([&] { return credit.State().IsRunning(); }, kWait));
    plan.Stop();
    EXPECT_EQ(credit.stops, 1);
    ASSERT_TRUE(WaitFor([&] { return credit.State().IsIdle(); }, kWait));
    EXPECT_TRUE(Logged(u"计划已停止"_s));
    EXPECT_EQ(plan.StatusJson().toObject().value("state"_L1).toString(), u"paused"_s);
}

} // namespace
