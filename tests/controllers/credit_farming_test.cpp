// The credit window driven by the player's clicks against the game simulator, on the fast clock:
// the button's captions, the travel to the project's map, the cycles on the wire, and what the
// progress bar, the totals and the main window's label 标签3 show.

#include "bind/activity_binding.h"
#include "bind/credit_farming_binding.h"
#include "controllers/options_window_controller.h"
#include "play/credit_farming_controller.h"
#include "play/unattended_play_controller.h"
#include "tests/auto/battle_fixture.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/message_box.h"
#include "ui/notification.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace xy;

namespace {

constexpr std::uint32_t kChangeScene = 0x00030004;
constexpr std::uint32_t kCycleStart = 0x00030025;
const QByteArray kAwardPath = "/cgi-bin/hurdle_game_award";
constexpr int kWait = 20000;

class CreditWindowTest : public test::BattleOnSimulator {
protected:
    void SetUp() override {
        test::BattleOnSimulator::SetUp();
        SetTimeScale(0.01); // a cycle's 38 one-second rounds in 380 ms
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return true;
        });
        sim::SimulatorOptions options;
        options.startMap = 72;
        StartLoggedIn(options);
        SetAwardQueryTail();
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{QStringLiteral("test"), nullptr, false});
        bind::ShowActivityInMainWindow(log, *windows);
        controller = std::make_unique<play::CreditFarmingController>(
            ctx, model, log, shell,
            CreditFarm::Settings{simulator->WebHostPort().toStdString(),
                                 simulator->WebHostPort().toStdString(), 10});
        binding = std::make_unique<bind::CreditFarmingBinding>(*controller, *windows);
        windows->OpenMainWindow();
        window = static_cast<ui::CreditWindow*>(windows->Open(ui::WindowKind::Credit));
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
    void Click() { window->StartButton()->click(); }

    std::unique_ptr<ui::WindowRegistry> windows;
    CreditFarmingModel model;
    std::unique_ptr<play::CreditFarmingController> controller;
    std::unique_ptr<bind::CreditFarmingBinding> binding;
    ui::CreditWindow* window = nullptr;
    QStringList messages;
};

TEST_F(CreditWindowTest, TheBlankSlotAsksForAProjectAndChangesNothing) {
    // The blank slot, 3, is current when the window opens, so a click without choosing a project
    // lands on it.
    ASSERT_EQ(window->ProjectList()->CurrentSlot(), 3);
    Click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("请选择刷学分的项目哟")});
    EXPECT_EQ(Caption(), QStringLiteral("开   始"));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    // Gives a frame sent late the chance to show up before the two checks that none was sent.
    test::Pump(50);
    EXPECT_TRUE(simulator->FramesWithCommand(kChangeScene).empty());
    EXPECT_TRUE(simulator->FramesWithCommand(kCycleStart).empty());
}

// A project chosen without a click (a plan's task, the control channel) is the one the list shows.
TEST_F(CreditWindowTest, TheListShowsTheModelsProjectWhoeverChoseIt) {
    for (const int project : {2, 0, 3}) {
        model.ChooseProject(project);
        EXPECT_EQ(window->ProjectList()->CurrentSlot(), project);
    }
}

TEST_F(CreditWindowTest, StaminaTravelsToTheThemeParkFarmsAndShowsTheTotals) {
    window->ProjectList()->SetCurrentSlot(2); // 刷体能 [夹娃娃机]
    Click();
    EXPECT_EQ(Caption(), QStringLiteral("停   止"));
    EXPECT_EQ(Activity(), QStringLiteral("正在刷学分中...."));
    // The bar has one step for each of the cycle's 38 rounds.
    EXPECT_EQ(window->Progress()->maximum(), 38);

    // The money total is the signal that a cycle has been paid out; the other totals are compared
    // only after it.
    ASSERT_TRUE(simulator->WaitUntil(
        [&] { return window->TotalMoney()->text() == QStringLiteral("50"); }, kWait));
    const auto frames = simulator->Frames();
    // Only travel and cycle starts are kept, so other traffic between them does not disturb the
    // order check. The count is a lower bound, because a further cycle may have begun by now.
    std::vector<std::uint32_t> commands;
    for (const auto& frame : frames)
        if (frame.command == kChangeScene || frame.command == kCycleStart)
            commands.push_back(frame.command);
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], kChangeScene);
    EXPECT_EQ(commands[1], kCycleStart);
    const auto travel = simulator->FramesWithCommand(kChangeScene);
    // Bytes 2 and 3 of the payload carry the target map, 0x0010 or 16, which differs from the
    // start map 72 and so makes the travel necessary.
    EXPECT_EQ(travel[0].payload.mid(2, 2), QByteArray::fromHex("0010"));
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart)[0].payload,
              QByteArray::fromHex("000007E1"));
    EXPECT_EQ(window->TotalCredits()->text(), QStringLiteral("2"));
    EXPECT_EQ(window->TotalStamina()->text(), QStringLiteral("3"));
    EXPECT_EQ(window->TotalWisdom()->text(), QStringLiteral("0"));
    EXPECT_EQ(window->TotalCharm()->text(), QStringLiteral("0"));
    EXPECT_EQ(log.Content().find(GBK("开始刷学分")) != Text::npos, true);

    // The blank slot answers even a press of "停   止", and farming goes on.
    window->ProjectList()->SetCurrentSlot(3);
    Click();
    // One message in total also shows that the click which started farming raised none.
    EXPECT_EQ(messages, QStringList{QStringLiteral("请选择刷学分的项目哟")});
    EXPECT_EQ(Caption(), QStringLiteral("停   止"));

    // A project has to be current again before the button works as a stop. Caption and activity
    // change with the click itself, while the stop line in the log comes later and is waited for.
    window->ProjectList()->SetCurrentSlot(2);
    Click();
    EXPECT_EQ(Caption(), QStringLiteral("开   始"));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    ASSERT_TRUE(simulator->WaitUntil(
        [&] { return log.Content().find(GBK("刷学分停止")) != Text::npos; }, kWait));
    // The progress bar keeps its last position.
    EXPECT_GT(window->Progress()->value(), 0);
}

TEST_F(CreditWindowTest, ClosingWhileFarmingOnlyHidesTheWindow) {
    window->ProjectList()->SetCurrentSlot(0);
    Click();
    window->show();
    // close() returns false because the window refuses the close event and hides instead. The
    // registry must go on handing out the same window, since the farming behind it still writes
    // its totals there.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(windows->Credit(), window);
    // The wisdom total arriving after the window was hidden proves that the cycle ran on to its
    // award, which was asked for once.
    ASSERT_TRUE(simulator->WaitUntil(
        [&] { return window->TotalWisdom()->text() == QStringLiteral("3"); }, kWait));
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 1);
}

// Unattended play stops farming when the connection is lost for good, whichever slot the player
// has made current meanwhile: the blank one does not ask for a project then.
TEST_F(CreditWindowTest, ALostConnectionStopsFarmingWhileTheBlankSlotIsCurrent) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    play::UnattendedPlayController play(folder.path(), ctx, log);
    controllers::OptionsWindowController options(play, *windows);
    play.AddOtherLoop([this] { return controller->StopFarming(); });
    play.Attach(*client, shell, simulator->WebHostPort().toStdString());
    QStringList notes;
    ui::SetNotificationHook(
        [&notes](const ui::NotificationRequest& request) { notes << request.text; });

    window->ProjectList()->SetCurrentSlot(1); // 刷魅力 [皇家舞会]
    Click();
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleStart, 1, kWait));
    window->ProjectList()->SetCurrentSlot(3);
    simulator->CloseZoneConnection();

    const Text stopLine = GBK("刷学分停止");
    ASSERT_TRUE(
        simulator->WaitUntil([&] { return log.Content().find(stopLine) != Text::npos; }, kWait));
    // Several of the cycle's one-second looks later, still one stop line.
    test::Pump(ScaledMs(5000) + 200);
    ui::SetNotificationHook({});
    const Text content = log.Content();
    EXPECT_EQ(content.find(stopLine), content.rfind(stopLine));
    EXPECT_EQ(Caption(), QStringLiteral("开   始"));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
    EXPECT_EQ(notes, QStringList{QStringLiteral("与服务器断开连接")});
    EXPECT_FALSE(controller->State().IsRunning());
}

// Without reconnection a start after the lost connection is refused with a line: no travel, no
// cycle start, and the caption stays on its start text.
TEST_F(CreditWindowTest, AStartAfterALostConnectionIsRefusedWithALine) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    play::UnattendedPlayController play(folder.path(), ctx, log);
    controllers::OptionsWindowController options(play, *windows);
    play.AddOtherLoop([this] { return controller->StopFarming(); });
    play.Attach(*client, shell, simulator->WebHostPort().toStdString());
    simulator->CloseZoneConnection();
    ASSERT_TRUE(test::WaitFor([&] { return ctx.automation.connectionDown.load() == 1; }, kWait));

    const QString before = Caption();
    window->ProjectList()->SetCurrentSlot(2);
    Click();
    EXPECT_EQ(Caption(), before);
    EXPECT_EQ(Caption(), QStringLiteral("开   始"));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    EXPECT_TRUE(log.Content().ends_with(GBK("·与服务器的连接已断开，无法开始\r\n\r\n")));
    EXPECT_EQ(log.Content().find(GBK("开始刷学分")), Text::npos);
    EXPECT_FALSE(controller->State().IsRunning());
    test::Pump(ScaledMs(5000));
    EXPECT_FALSE(controller->Runner().Active());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
}

// The options' stop conditions hold for farming too, a closed cycle counting as a run: two cycles,
// then the start caption, the idle label and the notification that says why.
TEST_F(CreditWindowTest, AStopConditionEndsFarmingAfterItsCycles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile options(folder.filePath(QStringLiteral("options.ini")));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[stop]\nbattles = 2\n");
    }
    play::UnattendedPlayController play(folder.path(), ctx, log);
    controllers::OptionsWindowController options(play, *windows);
    play.AddLoop(controller->Runner());
    QStringList notes;
    ui::SetNotificationHook(
        [&notes](const ui::NotificationRequest& request) { notes << request.text; });

    window->ProjectList()->SetCurrentSlot(2);
    Click();
    ASSERT_TRUE(simulator->WaitUntil([&] { return !controller->Runner().Active(); }, kWait));
    test::Pump(ScaledMs(3000));
    ui::SetNotificationHook({});
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 2);
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart).size(), 2u);
    EXPECT_EQ(Caption(), QStringLiteral("开   始"));
    EXPECT_EQ(Activity(), QStringLiteral("等待用户操作...."));
    EXPECT_EQ(notes, QStringList{QStringLiteral("已完成 2 次，停止")});
    EXPECT_NE(log.Content().find(GBK("已完成 2 次，停止")), Text::npos);
}

} // namespace
