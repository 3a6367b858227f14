// The fast levelling window driven by the player's clicks against the game simulator: captions,
// the messages, the main window's label 标签3, and the method that runs until the stop.

#include "bind/activity_binding.h"
#include "bind/fast_levelling_binding.h"
#include "controllers/options_window_controller.h"
#include "play/fast_levelling_controller.h"
#include "play/unattended_play_controller.h"
#include "tests/auto/battle_fixture.h"
#include "ui/controls/item_list.h"
#include "ui/fast_levelling_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace xy;

namespace {

constexpr std::uint32_t kChangeScene = 0x00030004;

class FastLevellingWindowTest : public test::BattleOnSimulator {
protected:
    void SetUp() override {
        test::BattleOnSimulator::SetUp();
        SetTimeScale(0.05); // no pause is measured here
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return true;
        });
        sim::SimulatorOptions options;
        options.startMap = 72;
        StartLoggedIn(options);
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{QStringLiteral("test"), nullptr, false});
        bind::ShowActivityInMainWindow(log, *windows);
        controller = std::make_unique<play::FastLevellingController>(ctx, model, log);
        binding = std::make_unique<bind::FastLevellingBinding>(*controller, *windows);
        QObject::connect(controller.get(), &play::FastLevellingController::loopStopped,
                         [this] { ++stopped; });
        windows->OpenMainWindow();
        window =
            static_cast<ui::FastLevellingWindow*>(windows->Open(ui::WindowKind::FastLevelling));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        binding.reset();
        controller.reset();
        windows.reset();
        ui::SetMessageHook({});
        test::BattleOnSimulator::TearDown();
    }

    QString Caption() const { return window->StartButton()->text(); }
    QString Activity() const { return windows->Main()->ActivityLabel()->text(); }
    void Choose(int slot) { window->MethodList()->SetCurrentSlot(slot); }
    // The same button starts and stops, so during a run this call is the stop.
    void Start() { window->StartButton()->click(); }

    std::unique_ptr<ui::WindowRegistry> windows;
    FastLevellingModel model;
    std::unique_ptr<play::FastLevellingController> controller;
    std::unique_ptr<bind::FastLevellingBinding> binding;
    ui::FastLevellingWindow* window = nullptr;
    QStringList messages;
    int stopped = 0;
};

TEST_F(FastLevellingWindowTest, TheBlankItemAsksWhatToLevel) {
    // The first caption has four blanks between its characters, while the one set after a stop has
    // three. A refused click must leave the first one untouched, so the two strings are not
    // interchangeable.
    EXPECT_EQ(Caption(), QStringLiteral("开    始"));
    Start();
    EXPECT_EQ(messages, QStringList{QStringLiteral("请选择代刷对象哟")});
    EXPECT_EQ(Caption(), QStringLiteral("开    始"));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    EXPECT_FALSE(controller->Runner().Active());
}

// A method chosen without a click (a plan's task, the control channel) is the one the list shows
// and the one the start takes.
TEST_F(FastLevellingWindowTest, TheListShowsTheModelsMethodWhoeverChoseIt) {
    for (const int method : {2, 0, 4}) {
        model.ChooseMethod(method);
        EXPECT_EQ(window->MethodList()->CurrentSlot(), method);
    }
    model.ChooseMethod(1);
    Start();
    ASSERT_TRUE(WaitForFrames(test::kBattleRequest, 1));
    EXPECT_EQ(Caption(), QStringLiteral("停   止"));
    Start();
    ASSERT_TRUE(test::WaitFor([&] { return stopped == 1; }, 60000));
}

TEST_F(FastLevellingWindowTest, AMethodRunsUntilTheStopAndKeepsItsMethod) {
    Choose(2);
    Start();
    EXPECT_EQ(Caption(), QStringLiteral("停   止"));
    EXPECT_EQ(Activity(), QStringLiteral("急速刷级中.."));
    // Waits for a first battle, so that the clicks below hit a run that is really under way.
    ASSERT_TRUE(WaitForFrames(test::kBattleRequest, 1));

    // The blank item: the message, and the method goes on.
    Choose(4);
    Start();
    EXPECT_EQ(messages, QStringList{QStringLiteral("请选择代刷对象哟")});
    EXPECT_EQ(Caption(), QStringLiteral("停   止"));
    // Another item during a run does not change the method of the next run.
    Choose(0);
    // A second battle is needed after the list was changed; the comparison of the frames at the
    // end then covers one sent with another item current.
    ASSERT_TRUE(WaitForFrames(test::kBattleRequest, 2));

    // The caption turns at once, but the activity label keeps its running text until loopStopped
    // has come. The two labels are therefore checked on both sides of the wait.
    Start(); // the stop: the run in progress finishes first
    EXPECT_EQ(Caption(), QStringLiteral("开   始"));
    EXPECT_EQ(Activity(), QStringLiteral("急速刷级中.."));
    ASSERT_TRUE(test::WaitFor([&] { return stopped == 1; }, 60000));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    // The stop line must be the very end of the log: nothing may be written once the loop has
    // stopped.
    EXPECT_TRUE(log.Content().ends_with(GBK("·已经停止\r\n\r\n")));
    // The same body in each battle request shows that the method chosen at the start was kept.
    for (const auto& frame : simulator->FramesWithCommand(test::kBattleRequest))
        EXPECT_EQ(Body(frame), "000000000000000901000000EF00000000");
    // This method fights on the start map, so no travel may be sent.
    EXPECT_TRUE(simulator->FramesWithCommand(kChangeScene).empty());
}

// Without reconnection a start after the lost connection is refused with a line: the caption
// and 标签3 stay as they were and no run waits for the connection.
TEST_F(FastLevellingWindowTest, AStartAfterALostConnectionIsRefusedWithALine) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    play::UnattendedPlayController play(folder.path(), ctx, log);
    controllers::OptionsWindowController options(play, *windows);
    play.AddLoop(controller->Runner());
    play.Attach(*client, shell, simulator->WebHostPort().toStdString());
    simulator->CloseZoneConnection();
    ASSERT_TRUE(test::WaitFor([&] { return ctx.automation.connectionDown.load() == 1; }, 10000));

    Choose(0);
    Start();
    EXPECT_EQ(Caption(), QStringLiteral("开    始"));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    EXPECT_TRUE(log.Content().ends_with(GBK("·与服务器的连接已断开，无法开始\r\n\r\n")));
    EXPECT_FALSE(controller->Runner().Active());
    test::Pump(ScaledMs(3000));
    EXPECT_FALSE(controller->Runner().Active());
    EXPECT_EQ(stopped, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FastLevellingWindowTest, ExplanationOfTheChosenMethod) {
    window->HelpButton()->click(); // the blank item: nothing
    EXPECT_TRUE(messages.isEmpty());
    Choose(1);
    window->HelpButton()->click();
    // The single entry also confirms that the earlier click on the blank item added nothing.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("第一只是要升级的宠物\n第二只是带有烈焰冲锋的宠物")});
}

TEST_F(FastLevellingWindowTest, ClosingWhileRunningHidesTheWindow) {
    Choose(3);
    Start();
    window->show();
    // While the loop runs, close() is refused and the window is only hidden; the battle awaited
    // below shows that the run goes on behind it.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(windows->FastLevelling(), window);
    ASSERT_TRUE(WaitForFrames(test::kBattleRequest, 1));
    Start(); // stopped: now it may close
    // The stop click alone is not enough: closing is tried only after the loop has reported its
    // end, and then close() returns true.
    ASSERT_TRUE(test::WaitFor([&] { return stopped == 1; }, 60000));
    EXPECT_TRUE(window->close());
}

} // namespace
