// Starting the wild battle loop from the command line: the options, and a client that starts
// fighting through the one starter once its lists have come, with the chosen monster and skill.

#include "app/command_line.h"
#include "bind/window_loop_views.h"
#include "models/wild_battle_model.h"
#include "play/loop_starter.h"
#include "tests/auto/battle_fixture.h"
#include "tests/controllers/windowed_loops.h"
#include "ui/controls/item_list.h"
#include "ui/main_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// Each row gives the arguments after the program name, whether they are accepted, and the loop,
// monster and skill expected. A method or project is only tested for being accepted or refused,
// since the table has no column for its value. The refused rows cover a choice without a loop, a
// choice that belongs to another loop (credit with --method, plan with --monster), an unknown
// loop, a method out of range and a missing value.
TEST(StartOption, ParsesTheLoopAndTheChoices) {
    struct Case {
        QStringList arguments;
        bool ok;
        QString loop, monster, skill;
    };
    const Case cases[] = {
        {{}, true, {}, {}, {}},
        {{u"--start"_s, u"wild"_s}, true, u"wild"_s, {}, {}},
        {{u"--start"_s, u"wild"_s, u"--monster"_s, u"2"_s, u"--skill"_s, u"火焰喷发"_s},
         true,
         u"wild"_s,
         u"2"_s,
         u"火焰喷发"_s},
        {{u"--start"_s, u"temple"_s}, true, u"temple"_s, {}, {}},
        {{u"--start"_s, u"temple"_s, u"--method"_s, u"英雄神殿"_s}, true, u"temple"_s, {}, {}},
        {{u"--start"_s, u"temple"_s, u"--method"_s, u"4"_s}, false, {}, {}, {}},
        {{u"--start"_s, u"credit"_s, u"--project"_s, u"体能"_s}, true, u"credit"_s, {}, {}},
        {{u"--start"_s, u"credit"_s, u"--method"_s, u"1"_s}, false, {}, {}, {}},
        {{u"--project"_s, u"1"_s}, false, {}, {}, {}},
        {{u"--start"_s, u"jump"_s}, false, {}, {}, {}},
        {{u"--start"_s, u"plan"_s}, true, u"plan"_s, {}, {}},
        {{u"--start"_s, u"plan"_s, u"--monster"_s, u"2"_s}, false, {}, {}, {}},
        {{u"--monster"_s, u"2"_s}, false, {}, {}, {}},
        {{u"--start"_s}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // The parser expects the program name in front, as in argv, so one is prepended to each
        // row.
        const app::CommandLine line = app::ParseCommandLine(QStringList{u"xingye"_s} + c.arguments);
        EXPECT_EQ(line.error.isEmpty(), c.ok) << line.error.toStdString();
        // A refused line is judged by its error alone; the other fields are not looked at.
        if (!c.ok)
            continue;
        EXPECT_EQ(line.startLoop, c.loop);
        EXPECT_EQ(line.monster, c.monster);
        EXPECT_EQ(line.skill, c.skill);
    }
}

// Joins the starter to the real windows and loops. The fixture keeps the models, so a test decides
// when the lists fill and can watch what the starter does before and after.
class AutoStartOnSimulator : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        loops = std::make_unique<test::WindowedLoops>(ctx, log, shell, *windows, model, fastModel,
                                                      creditModel);
        // Built last because it takes both the registry and the loops, and for the same reason
        // released first in TearDown.
        starter = std::make_unique<bind::WindowLoopStarter>(*windows, ctx, log, loops->Loops());
    }
    void TearDown() override {
        starter.reset();
        loops.reset();
        windows.reset();
        BattleOnSimulator::TearDown();
    }

    // The lists arrive a moment after the window opens, as the scene's and the bag's answers do.
    void FillListsLater() {
        // Returns at once; the slots are filled only when the event loop runs 300 ms later.
        // Nothing cancels the timer and the lambda uses the fixture, so a caller has to keep
        // waiting past that moment.
        QTimer::singleShot(300, [this] {
            model.SetMonsterSlot(0, u"013|火苗龙"_s);
            model.SetMonsterSlot(1, u"240|小火猴"_s);
            const QString skills[] = {u"撞击"_s, u"火焰喷发"_s, u"生命火焰"_s, u"舍身爆破"_s};
            for (int i = 0; i < 4; ++i)
                model.SetSkillSlot(i, skills[i]);
        });
    }

    // As --start wild asks for it.
    void Begin(const QString& monster, const QString& skill) {
        // Only the two choices are set; the task's other fields keep their defaults, with which
        // the starter opens the wild battle window.
        plan::PlanTask task;
        task.monster = monster;
        task.skill = skill;
        starter->Starter().Begin(task, {}, play::StartFor::CommandLine);
    }

    WildBattleModel model;
    FastLevellingModel fastModel;
    CreditFarmingModel creditModel;
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<test::WindowedLoops> loops;
    std::unique_ptr<bind::WindowLoopStarter> starter;
};

TEST_F(AutoStartOnSimulator, FightsTheChosenMonsterWithTheChosenSkillOnceTheListsHaveCome) {
    StartLoggedIn();
    windows->OpenMainWindow();
    QSignalSpy started(&starter->Starter(), &play::LoopStarter::started);
    // The monster is given by name and the skill by number. Numbers count from one: "2" is
    // skills[1], 火焰喷发, and the name matches slot 1, "240|小火猴". The log line awaited below confirms
    // both.
    Begin(u"小火猴"_s, u"2"_s);
    ASSERT_NE(windows->WildBattle(), nullptr);
    EXPECT_TRUE(windows->WildBattle()->isVisible());
    // Gives a premature start time to show itself before the counts are checked.
    Pump(100);
    EXPECT_EQ(started.count(), 0); // no lists yet: nothing is clicked
    EXPECT_EQ(Count(kBattleRequest), 0u);

    FillListsLater();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(loops->wild.Runner().Running());
    ASSERT_TRUE(WaitFor(
        [&] { return log.Content().find(GBK("用火焰喷发和240|小火猴")) != std::string::npos; },
        30000));
    // The loop is stopped and waited for, so that TearDown does not destroy it in the middle of a
    // battle.
    loops->wild.Runner().RequestStop();
    ASSERT_TRUE(WaitFor([&] { return !loops->wild.Runner().Active(); }, 30000));
}

TEST_F(AutoStartOnSimulator, ANameThatIsNotListedStartsNothingAndSaysWhy) {
    StartLoggedIn();
    windows->OpenMainWindow();
    QSignalSpy failed(&starter->Starter(), &play::LoopStarter::failed);
    // No listed monster bears this name, and the skill is left empty, so the monster alone causes
    // the failure.
    Begin(u"水灵"_s, {});
    FillListsLater();
    ASSERT_TRUE(WaitFor([&] { return failed.count() == 1; }, 10000));
    EXPECT_NE(log.Content().find(GBK("自动开始刷野失败：野怪列表中没有 水灵")), std::string::npos);
    // Runs on after the failure, so that a battle request sent late would still be counted.
    Pump(ScaledMs(2000));
    EXPECT_EQ(Count(kBattleRequest), 0u);
    EXPECT_FALSE(loops->wild.Runner().Active());
}

} // namespace
