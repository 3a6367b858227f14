// The "刷野" window driving the wild battle loop against the simulator: the start and stop
// clicks, the blank choices, the group boxes and the step delay, the close rule while the loop
// runs, the over-use stop, and pauses that keep their length while the window thread is busy.

#include "bind/wild_battle_binding.h"
#include "play/wild_battle_controller.h"
#include "tests/auto/battle_fixture.h"
#include "ui/captions.h"
#include "ui/controls/item_list.h"
#include "ui/message_box.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

class WildBattleWindowLoop : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        controller = std::make_unique<play::WildBattleController>(ctx, model, log);
        binding = std::make_unique<bind::WildBattleBinding>(*controller, *windows);
        QObject::connect(controller.get(), &play::WildBattleController::loopStopped,
                         [this] { ++stopped; });
    }
    void TearDown() override {
        ui::SetMessageHook({});
        binding.reset();
        controller.reset();
        windows.reset();
        BattleOnSimulator::TearDown();
    }

    // The window with the scene's monsters and the first pet's skills, as the other windows'
    // handlers fill them; monster and skill are the current slots (4 is the blank one).
    ui::WildBattleWindow* OpenWindow(int monster = 0, int skill = 1) {
        windows->Open(ui::WindowKind::WildBattle);
        ui::WildBattleWindow* window = windows->WildBattle();
        model.SetMonsterSlot(0, u"013|火苗龙"_s);
        model.SetMonsterSlot(1, u"240|小火猴"_s);
        const QString skills[] = {u"撞击"_s, u"火焰喷发"_s, u"生命火焰"_s, u"舍身爆破"_s};
        for (int i = 0; i < 4; ++i)
            model.SetSkillSlot(i, skills[i]);
        window->MonsterList()->SetCurrentSlot(monster);
        window->SkillList()->SetCurrentSlot(skill);
        return window;
    }
    bool Idle(ui::WildBattleWindow* window) const {
        return window->StartButton()->text() == ui::captions::Start4() &&
               window->MonsterBox()->isEnabled() && window->SkillBox()->isEnabled() &&
               ctx.automation.stepDelay.load() == 0;
    }
    void WaitStopped(int times = 1) {
        ASSERT_TRUE(WaitFor([&] { return stopped >= times; }, 60000));
        Pump(ScaledMs(500));
    }

    WildBattleModel model;
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<play::WildBattleController> controller;
    std::unique_ptr<bind::WildBattleBinding> binding;
    int stopped = 0;
};

TEST_F(WildBattleWindowLoop, StopDuringABattleLetsItFinishThenTheWindowIsIdle) {
    StartLoggedIn(); // a battle ends after the third skill action
    ui::WildBattleWindow* window = OpenWindow();
    ASSERT_TRUE(Idle(window));

    window->StartButton()->click();
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Stop4());
    EXPECT_FALSE(window->MonsterBox()->isEnabled());
    EXPECT_FALSE(window->SkillBox()->isEnabled());
    EXPECT_EQ(ctx.automation.stepDelay.load(), 1255);

    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    window->StartButton()->click(); // the stop request
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Start4());
    EXPECT_FALSE(window->MonsterBox()->isEnabled()); // until the battle is over
    EXPECT_EQ(ctx.automation.stepDelay.load(), 1255);

    WaitStopped();
    // The whole battle, then nothing.
    const std::size_t sent = BattleFrames().size();
    EXPECT_EQ(sent, 8u);
    EXPECT_EQ(Count(kBattleRequest), 1u);
    Pump(ScaledMs(2000));
    EXPECT_EQ(BattleFrames().size(), sent);
    EXPECT_TRUE(Idle(window));
    EXPECT_EQ(Body(BattleFrames()[1]), "0000000000000009010000000D00000000");
    EXPECT_EQ(Body(BattleFrames()[3]), "000000000000000601020000012E");
    EXPECT_TRUE(log.Content().ends_with(
        GBK("·喵喵用火焰喷发和013|火苗龙 战斗第 1次中 |12|150\\216\r\n\r\n")));
}

TEST_F(WildBattleWindowLoop, AStartWhileTheStoppedBattleFinishesTakesItOverWithoutDoubling) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    ui::WildBattleWindow* window = OpenWindow();
    window->StartButton()->click();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    window->StartButton()->click(); // stop
    window->StartButton()->click(); // and start again while the battle goes on
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Stop4());
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    window->StartButton()->click();
    WaitStopped();
    EXPECT_EQ(stopped, 1); // the loop never stopped in between

    // One battle after the other, never two at once.
    const auto frames = BattleFrames();
    const std::vector<std::uint32_t> battle = {kPreBattlePerPet, kBattleRequest, kBattleFollowUp,
                                               kBattleAction};
    ASSERT_EQ(frames.size(), 2 * battle.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].command, battle[i % 4]);
        if (i > 0)
            EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), 1255);
    }
    EXPECT_TRUE(Idle(window));
}

TEST_F(WildBattleWindowLoop, ABlankChoiceReturnsTheCaptionAtOnceAndSendsNothing) {
    StartLoggedIn();
    const std::pair<int, int> blanks[] = {{4, 1}, {0, 4}, {4, 4}};
    for (const auto& [monster, skill] : blanks) {
        ui::WildBattleWindow* window = OpenWindow(monster, skill);
        window->StartButton()->click();
        EXPECT_TRUE(Idle(window)) << monster << "," << skill;
        EXPECT_FALSE(controller->Runner().Active());
    }
    Pump(ScaledMs(2000));
    EXPECT_TRUE(BattleFrames().empty());
    EXPECT_EQ(ctx.automation.wildBattleCount.load(), 0);
}

TEST_F(WildBattleWindowLoop, ClosingWhileRunningHidesTheWindowAndTheBattlesGoOn) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    ui::WildBattleWindow* window = OpenWindow();
    window->show();
    window->StartButton()->click();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));

    EXPECT_FALSE(window->close());
    EXPECT_EQ(windows->WildBattle(), window);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 3));

    window->StartButton()->click(); // stop, from the main window's button showing it again
    WaitStopped();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(windows->Exists(ui::WindowKind::WildBattle));
}

// The caption only shows the run state: written over from outside, it changes neither what the
// click does nor the close rule.
TEST_F(WildBattleWindowLoop, ACaptionWrittenFromOutsideChangesNothing) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    ui::WildBattleWindow* window = OpenWindow();
    window->show();
    window->StartButton()->setText(ui::captions::Stop4());
    EXPECT_TRUE(window->close()) << "idle: the window closes";
    window = OpenWindow();
    window->show();
    window->StartButton()->setText(ui::captions::Stop4());
    window->StartButton()->click(); // still a start
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Stop4());

    window->StartButton()->setText(ui::captions::Start4());
    EXPECT_FALSE(window->close()) << "running: the window hides";
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    window->StartButton()->click(); // still a stop
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Start4());
    WaitStopped();
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(Idle(window));
}

TEST_F(WildBattleWindowLoop, TheOveruseNoticeStopsTheLoopAndALaterStartFightsOneBattle) {
    sim::SimulatorOptions options;
    options.overuseBattles = 1;
    options.overuseWindowSeconds = 3600;
    options.skillActionsPerBattle = 1;
    StartLoggedIn(options);
    ui::WildBattleWindow* window = OpenWindow();
    window->StartButton()->click();
    WaitStopped();
    EXPECT_EQ(Count(kBattleRequest), 2u);
    EXPECT_TRUE(Idle(window));

    window->StartButton()->click();
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Stop4());
    WaitStopped(2);
    EXPECT_EQ(Count(kBattleRequest), 3u);
    EXPECT_TRUE(Idle(window));
    EXPECT_NE(log.Content().find(GBK(" 战斗第 3次中 |")), Text::npos);
}

TEST_F(WildBattleWindowLoop, PausesKeepTheirLengthWhileAMessageBoxIsOpen) {
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1000; // five repetitions
    StartLoggedIn(options);
    // A box that the player leaves open for the whole battle: the window thread sits in the
    // box's own event loop meanwhile.
    ui::SetMessageHook([](const ui::MessageRequest&) {
        Pump(ScaledMs(12000));
        return true;
    });
    ui::WildBattleWindow* window = OpenWindow();
    window->StartButton()->click();
    window->StartButton()->click(); // one battle
    QTimer::singleShot(ScaledMs(600), [] { ui::ShowMessage(u"信息"_s); });
    WaitStopped();

    const auto frames = BattleFrames();
    ASSERT_EQ(frames.size(), 14u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const bool afterTurn = frames[i - 1].command == kBattleTurn;
        EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), afterTurn ? 100 : 1255);
    }
}

} // namespace
