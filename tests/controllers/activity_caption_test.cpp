// The main window's 标签3 and the notification icon's tip follow the loops that run, through the
// loops' real windows: a loop that stops leaves the caption of a loop that still runs, and only
// with none left do they say "等待用户操作....".

#include "bind/activity_binding.h"
#include "tests/auto/battle_fixture.h"
#include "tests/controllers/windowed_loops.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/fast_levelling_window.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"

#include <QLabel>
#include <QPushButton>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the wild, fast-levelling and credit loops together against the simulator, each driven by
// its window's start button as a player would. What the main window then shows is read back
// through Activity() and TipEndsWith(), so the tests cover the whole way from a click to the
// caption.
class ActivityCaption : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        SetTimeScale(0.05); // no pause is measured here
        ui::SetMessageHook([](const ui::MessageRequest&) { return true; });
        sim::SimulatorOptions options;
        options.startMap = 72;
        StartLoggedIn(options);
        SetAwardQueryTail();
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        // Takes the registry rather than a main window, because none exists until the end of
        // SetUp.
        bind::ShowActivityInMainWindow(log, *windows);
        loops = std::make_unique<test::WindowedLoops>(
            ctx, log, shell, *windows, wildModel, fastModel, creditModel,
            CreditFarm::Settings{simulator->WebHostPort().toStdString(),
                                 simulator->WebHostPort().toStdString(), 10});
        // The lambda captures the fixture without a context object, so the connection lasts as
        // long as the wild controller, which TearDown destroys while the fixture is still there.
        QObject::connect(&loops->wild, &play::WildBattleController::loopStopped,
                         [this] { ++wildStopped; });
        main = windows->OpenMainWindow();
    }
    void TearDown() override {
        // The loops were built with a reference to the registry, so they go first. The models are
        // members and outlive both.
        loops.reset();
        windows.reset();
        ui::SetMessageHook({});
        BattleOnSimulator::TearDown();
    }

    QString Activity() const { return main->ActivityLabel()->text(); }
    // The line break is part of the match, so the caption has to be the tip's whole last line and
    // not merely the end of a longer one.
    bool TipEndsWith(const QString& caption) const {
        return main->NotificationTip().endsWith(u"\r\n"_s + caption);
    }

    // One click both starts and stops. The first call opens the window, fills one monster and one
    // skill and selects them; later calls find the window open and only press the button, which
    // stops a running loop.
    void ClickWild() {
        if (windows->WildBattle() == nullptr) {
            windows->Open(ui::WindowKind::WildBattle);
            wildModel.SetMonsterSlot(0, u"013|火苗龙"_s);
            wildModel.SetSkillSlot(0, u"撞击"_s);
            windows->WildBattle()->MonsterList()->SetCurrentSlot(0);
            windows->WildBattle()->SkillList()->SetCurrentSlot(0);
        }
        windows->WildBattle()->StartButton()->click();
    }
    void ClickFast() {
        if (windows->FastLevelling() == nullptr) {
            windows->Open(ui::WindowKind::FastLevelling);
            windows->FastLevelling()->MethodList()->SetCurrentSlot(2);
        }
        windows->FastLevelling()->StartButton()->click();
    }
    void ClickCredit() {
        if (windows->Credit() == nullptr) {
            windows->Open(ui::WindowKind::Credit);
            windows->Credit()->ProjectList()->SetCurrentSlot(2);
        }
        windows->Credit()->StartButton()->click();
    }

    std::unique_ptr<ui::WindowRegistry> windows;
    ui::MainWindow* main = nullptr;
    WildBattleModel wildModel;
    FastLevellingModel fastModel;
    CreditFarmingModel creditModel;
    std::unique_ptr<test::WindowedLoops> loops;
    // Never reset within a test, so a test that stops the wild loop twice waits for 1 and then for
    // 2.
    int wildStopped = 0;
};

TEST_F(ActivityCaption, WildBattlesStoppedLeaveTheTempleLoopsCaption) {
    ClickFast();
    ASSERT_TRUE(loops->fast.Runner().Active());
    ClickWild();
    ASSERT_TRUE(loops->wild.Runner().Active());
    // Both loops run now, and the one started last gives the caption.
    EXPECT_EQ(Activity(), u"正在刷野中...."_s);

    ClickWild(); // the stop: the battle in progress finishes first
    ASSERT_TRUE(WaitFor([&] { return wildStopped == 1; }, 60000));
    // Without the temple loop still active, the caption check below would prove nothing.
    ASSERT_TRUE(loops->fast.Runner().Active());
    EXPECT_EQ(Activity(), u"急速刷级中.."_s);
    EXPECT_TRUE(TipEndsWith(u"急速刷级中.."_s)) << main->NotificationTip().toStdString();

    ClickFast();
    ASSERT_TRUE(WaitFor([&] { return !loops->fast.Runner().Active(); }, 60000));
    EXPECT_EQ(Activity(), u"等待用户操作...."_s);
    EXPECT_TRUE(TipEndsWith(u"等待用户操作...."_s));
}

TEST_F(ActivityCaption, WildBattlesStoppedLeaveCreditFarmingsCaption) {
    ClickCredit();
    ASSERT_TRUE(loops->credit.Runner().Active());
    ClickWild();
    ASSERT_TRUE(loops->wild.Runner().Active());
    EXPECT_EQ(Activity(), u"正在刷野中...."_s);

    ClickWild();
    ASSERT_TRUE(WaitFor([&] { return wildStopped == 1; }, 60000));
    ASSERT_TRUE(loops->credit.Runner().Active());
    EXPECT_EQ(Activity(), u"正在刷学分中...."_s);
    EXPECT_TRUE(TipEndsWith(u"正在刷学分中...."_s)) << main->NotificationTip().toStdString();

    // Farming stopped while the wild loop plays again: the wild loop's caption.
    ClickWild();
    ASSERT_TRUE(loops->wild.Runner().Active());
    ClickCredit();
    // Checked straight after the click, with no wait: the wild loop was started last and already
    // held the caption, and stopping the farming must not replace it.
    EXPECT_EQ(Activity(), u"正在刷野中...."_s);
    EXPECT_TRUE(TipEndsWith(u"正在刷野中...."_s));
    ClickWild();
    ASSERT_TRUE(WaitFor([&] { return wildStopped == 2; }, 60000));
    EXPECT_EQ(Activity(), u"等待用户操作...."_s);
}

} // namespace
