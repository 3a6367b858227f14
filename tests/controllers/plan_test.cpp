// The day's plan on the game simulator, on the scaled clock: a day of four tasks (a wild task on
// another map, a temple method until a level, credit farming until a time, wild battles for a
// minute) and the next day's start, a task that cannot start skipped with its reason, a hand stop
// that pauses the plan, and a lost connection in the middle of a task that resumes it.

#include "tests/controllers/plan_fixture.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace xy::test::plan_run;
using namespace Qt::StringLiterals;

namespace {

TEST_F(PlanOnSimulator, ADayOfFourTasksPlaysThroughAndTheNextDayBeginsAtItsTime) {
    Start(R"([plan]
repeat = daily
[task1]
kind = wild
map = 103
monster = 1
skill = 2
until = battles:2
start = 08:00
[task2]
kind = temple
method = 2
until = level:1
[task3]
kind = credit
project = 2
until = at:08:06
[task4]
kind = wild
map = 104
until = minutes:1
)",
          At("2027-01-04 07:59:30"));
    ASSERT_TRUE(plan->Start());
    // Waiting for 08:00 on one timer, with nothing sent.
    EXPECT_EQ(PlanState(), u"waiting"_s);
    EXPECT_TRUE(plan->StatusJson()
                    .toObject()
                    .value("next_start"_L1)
                    .toString()
                    .startsWith(u"2027-01-04T08:00:00"_s));
    EXPECT_TRUE(plan->WakeTimer().isActive());
    EXPECT_EQ(Count(kChangeScene), 0u);

    // 1: the travel to map 103, then two battles with the chosen monster.
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Running));
    EXPECT_GE(WallClockNow(), At("2027-01-04 08:00:00"));
    ASSERT_TRUE(WaitFor([&] { return loops->wild.Runner().Running(); }, kWait));
    const QString monster = wildModel.Choice().monsterText;
    EXPECT_TRUE(windows->Main()->ActivityLabel()->text().startsWith(u"计划 1/4：刷野"_s))
        << windows->Main()->ActivityLabel()->text().toStdString();
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Done));
    const auto scenes = simulator->FramesWithCommand(kChangeScene);
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(Body(scenes.front()).substr(20, 4), "0067"); // map 103
    const std::vector<std::string> battles = BattleBodies();
    ASSERT_EQ(battles.size(), 2u);
    for (const std::string& body : battles)
        EXPECT_EQ(body.substr(22, 4), SpeciesHex(monster)) << body;

    // 2: method 2 on the listed bag, one run, as its end is the level the pet has.
    ASSERT_TRUE(WaitForState(1, plan::TaskState::Done));
    const std::vector<std::string> temple = BattleBodies(2);
    ASSERT_EQ(temple.size(), 1u);
    EXPECT_EQ(temple[0].substr(22, 4), "00EF");

    // 3: farming 刷体能 until 08:06 of the plan's clock.
    ASSERT_TRUE(WaitForState(2, plan::TaskState::Done));
    EXPECT_GE(WallClockNow(), At("2027-01-04 08:06:00"));
    const auto cycles = simulator->FramesWithCommand(kCycleStart);
    ASSERT_FALSE(cycles.empty());
    EXPECT_EQ(Body(cycles.front()).substr(20, 4), "07E1");

    // 4: a minute of wild battles on map 104; then the day is over and the next one waits.
    ASSERT_TRUE(WaitFor([&] { return news.Count(u"plan-finished"_s) == 1; }, kWait));
    EXPECT_TRUE(Logged(u"已运行 1 分钟，停止"_s));
    EXPECT_TRUE(Logged(u"今天的计划已结束：4 项完成，0 项失败"_s));
    EXPECT_EQ(PlanState(), u"waiting"_s);
    const QJsonObject waiting = plan->StatusJson().toObject();
    EXPECT_EQ(waiting.value("task"_L1).toInt(), 1);
    EXPECT_EQ(waiting.value("of"_L1).toInt(), 4);
    EXPECT_TRUE(waiting.value("next_start"_L1).toString().startsWith(u"2027-01-05T08:00:00"_s))
        << waiting.value("next_start"_L1).toString().toStdString();
    // One timer, which wakes once a minute of the game's clock at the most.
    EXPECT_TRUE(plan->WakeTimer().isActive());
    EXPECT_TRUE(plan->WakeTimer().isSingleShot());
    EXPECT_LE(plan->WakeTimer().interval(), ScaledMs(60 * 1000));
    EXPECT_GE(plan->WakeTimer().interval(), ScaledMs(30 * 1000));
    ASSERT_TRUE(WaitFor([&] { return LoopsIdle(); }, kWait));
    // What the loops send; the online-time request of the main window's timer goes on apart.
    const auto loopFrames = [&] {
        std::size_t n = 0;
        for (const sim::ZoneFrame& frame : simulator->Frames())
            n += IsBattleMessage(frame.command) || frame.command == kChangeScene ||
                         frame.command == kCycleStart || frame.command == kPetBagList
                     ? 1
                     : 0;
        return n;
    };
    // The last battle's answers may still be on their way when the loop is idle; the wait begins
    // after them.
    Pump(300);
    const std::size_t framesAtDayEnd = loopFrames();

    // The night passes faster: the wait is measured again on the new clock by itself.
    SetTimeScale(0.0001);
    RunWallClockFrom(WallClockNow());
    Pump(200);
    EXPECT_EQ(loopFrames(), framesAtDayEnd); // nothing on the wire while it waits
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Running, 50000));
    EXPECT_GE(WallClockNow(), At("2027-01-05 08:00:00"));
    EXPECT_EQ(StateOf(1), plan::TaskState::Waiting);
    ASSERT_TRUE(WaitFor([&] { return BattleBodies().size() > battles.size() + 2; }, kWait));
    plan->Stop();
    EXPECT_TRUE(WaitFor([&] { return LoopsIdle(); }, kWait));
    EXPECT_EQ(PlanState(), u"paused"_s);
}

TEST_F(PlanOnSimulator, ATaskThatCannotStartIsSkippedWithItsReason) {
    Start(R"([plan]
repeat = once
[task1]
kind = wild
map = 103
monster = 水灵
until = battles:1
[task2]
kind = temple
method = 3
pet = 不在这里
until = battles:1
[task3]
kind = wild
monster = 1
until = battles:1
)",
          At("2027-01-04 10:00:00"));
    ASSERT_TRUE(plan->Start());
    ASSERT_TRUE(WaitForState(2, plan::TaskState::Done));
    EXPECT_EQ(StateOf(0), plan::TaskState::Failed);
    EXPECT_EQ(plan->Model().Status(0).reason, u"野怪列表中没有 水灵"_s);
    EXPECT_EQ(plan::PlanModel::StateText(plan->Model().Status(0)), u"失败：野怪列表中没有 水灵"_s);
    EXPECT_EQ(StateOf(1), plan::TaskState::Failed);
    EXPECT_EQ(plan->Model().Status(1).reason, u"宠物 不在这里 不在背包第 2 位"_s);
    EXPECT_EQ(BattleBodies().size(), 1u); // only the third task fought
    EXPECT_TRUE(WaitFor([&] { return news.Count(u"plan-finished"_s) == 1; }, kWait));
    const std::vector<PlayerNews> told = news.Told();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].event, u"loop-stopped"_s);
    EXPECT_EQ(told[0].reason, u"error"_s);
    EXPECT_TRUE(told[0].text.contains(u"野怪列表中没有 水灵"_s)) << told[0].text.toStdString();
    EXPECT_EQ(told[1].reason, u"error"_s);
    EXPECT_EQ(told[2].text, u"今天的计划已结束：1 项完成，2 项失败"_s);
    EXPECT_TRUE(Logged(u"计划第 1 项（刷野 · 地图 103 · 水灵 · 第一个技能 · 直到 1 次）无法开始："
                       u"野怪列表中没有 水灵"_s));
    EXPECT_EQ(PlanState(), u"done"_s);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PlanOnSimulator, AHandStopPausesThePlanUntilItIsStartedAgain) {
    Start(R"([task1]
kind = wild
map = 103
until = battles:40
[task2]
kind = credit
project = 0
until = minutes:1
)",
          At("2027-01-04 10:00:00"));
    ASSERT_TRUE(plan->Start());
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    // The player's click on the window's stop button.
    windows->WildBattle()->StartButton()->click();
    ASSERT_TRUE(WaitFor([&] { return LoopsIdle(); }, kWait));
    Pump(ScaledMs(5000));
    EXPECT_EQ(PlanState(), u"paused"_s);
    EXPECT_EQ(StateOf(0), plan::TaskState::Waiting);
    EXPECT_TRUE(Logged(u"计划已暂停：挂机被手动停止"_s));
    EXPECT_EQ(Count(kCycleStart), 0u); // the next task did not begin
    const std::size_t before = Count(kBattleRequest);

    // Resumed: the task it stands at begins again.
    ASSERT_TRUE(plan->Start());
    EXPECT_EQ(PlanState(), u"running"_s);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, before + 1));
    plan->Stop();
    ASSERT_TRUE(WaitFor([&] { return LoopsIdle(); }, kWait));
    EXPECT_EQ(PlanState(), u"paused"_s);
    EXPECT_EQ(Count(kCycleStart), 0u);
}

TEST_F(PlanOnSimulator, ALoopStartedByHandPausesAWaitingPlan) {
    Start(R"([task1]
kind = credit
project = 1
start = 12:00
)",
          At("2027-01-04 10:00:00"));
    ASSERT_TRUE(plan->Start());
    EXPECT_EQ(PlanState(), u"waiting"_s);
    windows->PressToolButton(ui::WindowKind::FastLevelling);
    windows->FastLevelling()->MethodList()->SetCurrentSlot(2);
    windows->FastLevelling()->StartButton()->click();
    EXPECT_EQ(PlanState(), u"paused"_s);
    EXPECT_FALSE(plan->WakeTimer().isActive());
    EXPECT_TRUE(Logged(u"计划已暂停：手动开始了挂机"_s));
    QString why;
    EXPECT_FALSE(plan->Start(&why));
    EXPECT_EQ(why, u"有挂机正在运行，请先停止它"_s);
    loops->fast.Runner().RequestStop();
    ASSERT_TRUE(WaitFor([&] { return LoopsIdle(); }, kWait));
}

TEST_F(PlanOnSimulator, ALostConnectionInTheMiddleOfATaskResumesIt) {
    WriteFile(u"options.ini"_s, "[reconnect]\nenabled = true\n");
    Start(R"([task1]
kind = wild
map = 103
until = battles:12
[task2]
kind = wild
map = 104
until = battles:1
)",
          At("2027-01-04 10:00:00"));
    ASSERT_TRUE(plan->Start());
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    simulator->CloseZoneConnection();
    ASSERT_TRUE(WaitFor([&] { return !ctx.link.IsConnected(); }, kWait));
    EXPECT_EQ(StateOf(0), plan::TaskState::Running);
    // Back on its map, the task goes on to its end, and then the next one begins.
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Done, 60000));
    ASSERT_TRUE(WaitForState(1, plan::TaskState::Done, 60000));
    EXPECT_FALSE(Logged(u"计划已暂停"_s));
    EXPECT_GE(simulator->FramesWithCommand(kBattleRequest).size(), 13u);
}

// The 刷野 window closed by the player and opened again by the plan starts empty: the scene's list
// the client has is shown again, and the task fights on the map it stands on.
TEST_F(PlanOnSimulator, AWildTaskAfterTheWindowWasClosedFightsTheScenesMonsters) {
    Start("[task1]\nkind = wild\nmap = 103\nuntil = battles:1\n", At("2027-01-04 10:00:00"));
    ASSERT_TRUE(plan->Start());
    ASSERT_TRUE(WaitFor(
        [&] { return plan->Model().CurrentPhase() == plan::PlanModel::Phase::Finished; }, kWait));
    ASSERT_TRUE(WaitFor([&] { return LoopsIdle(); }, kWait));
    windows->WildBattle()->close();
    ASSERT_TRUE(WaitFor([&] { return windows->WildBattle() == nullptr; }, kWait));
    plan::Plan stay;
    stay.tasks = {plan::PlanTask{}};
    stay.tasks[0].until = {plan::TaskEnd::Kind::Battles, 1, {}};
    ASSERT_TRUE(plan->Save(stay));
    ASSERT_TRUE(plan->Start());
    ASSERT_TRUE(WaitForState(0, plan::TaskState::Done));
    const std::vector<std::string> battles = BattleBodies();
    ASSERT_EQ(battles.size(), 2u);
    EXPECT_EQ(battles[1].substr(22, 4), battles[0].substr(22, 4));
}

} // namespace
