// Unattended play in the application: options.ini read at the start (a bad value defaulted with
// one log line), a stop condition that returns the "刷野" window to idle with a notification,
// a lost connection without reconnection, and the window 选项 that saves the file.

#include "bind/activity_binding.h"
#include "bind/wild_battle_binding.h"
#include "controllers/options_window_controller.h"
#include "play/unattended_play_controller.h"
#include "play/wild_battle_controller.h"
#include "sim/web_site.h"
#include "tests/auto/battle_fixture.h"
#include "ui/captions.h"
#include "ui/controls/item_list.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/notification.h"
#include "ui/options_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "web/cookie_store.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// The wild battle loop with the controllers around it as the application joins them, against the
// simulator. Start builds them from an options text, StartWildLoop presses the button, and the
// tests compare the window, the log, notes and the simulator's own record of frames and
// connections.
class UnattendedWildLoop : public BattleOnSimulator {
protected:
    // The hook writes into notes, so it is taken away while the fixture still exists. options was
    // built on play and windows and goes first; play, which holds the controller's runner and a
    // pointer to pages, goes before the controller.
    void TearDown() override {
        ui::SetNotificationHook({});
        CookieStore::Instance().Clear();
        options.reset();
        play.reset();
        binding.reset();
        controller.reset();
        windows.reset();
        BattleOnSimulator::TearDown();
    }

    // The options text is written first, because UnattendedPlayController gets the folder when it
    // is built and one test expects the log line about a bad value straight after Start.
    void Start(const QString& optionsText) {
        WriteOptions(optionsText);
        StartLoggedIn();
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        bind::ShowActivityInMainWindow(log, *windows);
        controller = std::make_unique<play::WildBattleController>(ctx, model, log);
        binding = std::make_unique<bind::WildBattleBinding>(*controller, *windows);
        QObject::connect(controller.get(), &play::WildBattleController::loopStopped,
                         [this] { ++stopped; });
        play = std::make_unique<play::UnattendedPlayController>(folder.path(), ctx, log);
        options = std::make_unique<controllers::OptionsWindowController>(*play, *windows);
        // As the application does: what ran goes on after a reconnection or a new sign-in.
        play->AddLoop(controller->Runner(), [this] { controller->ResumeLastRun(); });
        // The simulator plays both hosts. Attach gets the address of pages, so it has to be a
        // member and stay as long as play does.
        pages = MakeSignInPages(simulator->WebHostPort(), simulator->WebHostPort());
        play->Attach(*client, shell, simulator->WebHostPort().toStdString(), &pages);
        // Keeps the texts in the order they are told instead of showing them, so a test can
        // compare the whole list and notice a notification too many.
        ui::SetNotificationHook(
            [this](const ui::NotificationRequest& request) { notes.push_back(request.text); });
    }
    void WriteOptions(const QString& text) {
        QFile file(folder.filePath(u"options.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // An unreadable file gives an empty text, which no test here expects.
    QString ReadOptions() {
        QFile file(folder.filePath(u"options.ini"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Selects monster slot 0 and skill slot 1 before the click, since the button starts with what
    // is selected. The window is returned so that a test can watch its caption and whether its
    // boxes are enabled.
    ui::WildBattleWindow* StartWildLoop() {
        windows->Open(ui::WindowKind::WildBattle);
        ui::WildBattleWindow* window = windows->WildBattle();
        model.SetMonsterSlot(0, u"013|火苗龙"_s);
        const QString skills[] = {u"撞击"_s, u"火焰喷发"_s, u"生命火焰"_s, u"舍身爆破"_s};
        for (int i = 0; i < 4; ++i)
            model.SetSkillSlot(i, skills[i]);
        window->MonsterList()->SetCurrentSlot(0);
        window->SkillList()->SetCurrentSlot(1);
        window->StartButton()->click();
        return window;
    }
    void LoseTheConnection(const QString& options, const QStringList& expected);
    // The log holds GBK bytes, so the line is converted before the search. It is found anywhere in
    // the log, which does not show when it was written or how often.
    bool Logged(const QString& line) const {
        return log.Content().find(GbkFromQString(line)) != std::string::npos;
    }

    QTemporaryDir folder;
    WildBattleModel model;
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<play::WildBattleController> controller;
    std::unique_ptr<bind::WildBattleBinding> binding;
    std::unique_ptr<play::UnattendedPlayController> play;
    std::unique_ptr<controllers::OptionsWindowController> options;
    SignInPages pages;
    QStringList notes;
    // Counted by loopStopped. The tests with a reconnection also use it to show that a loop did
    // not stop, or did not stop again.
    int stopped = 0;
};

TEST_F(UnattendedWildLoop, AStopConditionIdlesTheWindowAndNotifies) {
    Start(u"[stop]\nbattles = 1\nhours = soon\n"_s);
    EXPECT_TRUE(Logged(u"选项 [stop] hours 的值“soon”无效，使用默认值 0"_s));
    // The bad hours value is replaced alone: battles, in the same section, is still taken.
    EXPECT_EQ(play->Options().stop.runs, 1);
    ui::WildBattleWindow* window = StartWildLoop();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 60000));
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Start4());
    EXPECT_TRUE(window->MonsterBox()->isEnabled());
    // Exactly one request: the condition is checked before a second battle starts.
    EXPECT_EQ(Count(kBattleRequest), 1u);
    EXPECT_EQ(notes, QStringList{u"已完成 1 次，停止"_s});
    EXPECT_TRUE(Logged(u"已完成 1 次，停止"_s));
}

// Without reconnection a lost connection stops the loop; the notification unless it is off.
void UnattendedWildLoop::LoseTheConnection(const QString& options, const QStringList& expected) {
    // Cuts the connection in the middle of a running loop and checks the idle window and the
    // notifications; three tests share it with different options and expected notes. Its ASSERTs
    // leave only this function, so a test that goes on after it runs on even when one has failed.
    Start(options);
    ui::WildBattleWindow* window = StartWildLoop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    simulator->CloseZoneConnection();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 20000));
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Start4());
    EXPECT_EQ(notes, expected);
    // Eight seconds of the game's clock in which a reconnection could begin; the count of web
    // logins below shows that none did.
    Pump(ScaledMs(8000));
    EXPECT_EQ(simulator->WebCallCount("/fcgi-bin/login2"), 0);
}

TEST_F(UnattendedWildLoop, ALostConnectionWithoutReconnectionStopsTheLoopAndNotifies) {
    // With no options at all the defaults apply, and by default there is no reconnection.
    LoseTheConnection(u""_s, {u"与服务器断开连接"_s});
}

// A start after the loss waits for no connection: it is refused with a line, and the caption
// stays on its start text.
TEST_F(UnattendedWildLoop, AStartAfterALostConnectionIsRefusedWithALine) {
    LoseTheConnection(u""_s, {u"与服务器断开连接"_s});
    ui::WildBattleWindow* window = windows->WildBattle();
    window->StartButton()->click();
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Start4());
    // ends_with makes it the latest entry, so the refusal comes from this click and not from the
    // loss before it.
    EXPECT_TRUE(log.Content().ends_with(GBK("·与服务器的连接已断开，无法开始\r\n\r\n")));
    EXPECT_FALSE(controller->Runner().Active());
    EXPECT_TRUE(window->MonsterBox()->isEnabled());
    // A refused start must leave no delay behind in the automation state that the context shares.
    EXPECT_EQ(ctx.automation.stepDelay.load(), 0);
}

TEST_F(UnattendedWildLoop, AnExpiredWebSessionStopsTheLoopUntilTheSignInThenItGoesOn) {
    Start(u"[reconnect]\nenabled = true\n"_s);
    // Counted apart from the notifications, because the application uses this signal to ask for
    // the sign-in while the player reads the note.
    int signInsNeeded = 0;
    QObject::connect(play.get(), &play::UnattendedPlayController::signInNeeded,
                     [&] { ++signInsNeeded; });
    // The main window has to be open before activity is called, because the lambda reads a label
    // of that window.
    windows->OpenMainWindow();
    const auto activity = [this] { return windows->Main()->ActivityLabel()->text(); };
    ui::WildBattleWindow* window = StartWildLoop();
    EXPECT_EQ(activity(), u"正在刷野中...."_s);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    // Expired before the connection is closed, so that the reconnection meets a dead session and
    // has to ask for the sign-in.
    simulator->ExpireWebSession();
    simulator->CloseZoneConnection();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 30000));
    const QString why = u"网页登录已失效，请在登录窗口重新登录"_s;
    EXPECT_EQ(signInsNeeded, 1);
    EXPECT_EQ(notes, QStringList{why});
    EXPECT_TRUE(Logged(why));
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Start4());
    EXPECT_EQ(activity(), u"等待用户操作...."_s);
    // rfind from position 0 matches only at the start of the text. So the last call to the shell,
    // if there was one, must not be a message: the player is told by the notification.
    EXPECT_TRUE(shell.calls.empty() || shell.calls.back().rfind("message", 0) != 0);
    // Taken after the loop has stopped, so one request more can only come from the loop that goes
    // on after the sign-in.
    const std::size_t battlesBefore = Count(kBattleRequest);

    // The player signs in again in the sign-in window: its browser renews the cookie.
    sim::test::SignIn(*simulator);
    // The cookie is read after the new sign-in and stored before SignedInAgain, since the
    // reconnection that this call sets off logs in with it.
    ASSERT_TRUE(CookieStore::Instance().Add(
        QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
        QUrl(simulator->WebBase())));
    // Reconnects and then resumes through the callback given to AddLoop; no button is pressed
    // again.
    play->SignedInAgain();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, battlesBefore + 1, 30000));
    EXPECT_EQ(window->StartButton()->text(), ui::captions::Stop4());
    // 当前状态 says the battles go on again.
    EXPECT_EQ(activity(), u"正在刷野中...."_s);
    // The first connection and one new one: the sign-in led to a single reconnection.
    EXPECT_EQ(simulator->Connections().size(), 2u);
    EXPECT_EQ(stopped, 1);
}

// With no loop running, a sign-in that is needed is still said in the notification area.
TEST_F(UnattendedWildLoop, ASignInNeededWithoutARunningLoopIsNotified) {
    Start(u"[reconnect]\nenabled = true\n"_s);
    int signInsNeeded = 0;
    QObject::connect(play.get(), &play::UnattendedPlayController::signInNeeded,
                     [&] { ++signInsNeeded; });
    simulator->ExpireWebSession();
    simulator->CloseZoneConnection();
    // There is no loop to report a stop here, so the test waits for the signal of the play
    // controller itself.
    ASSERT_TRUE(WaitFor([&] { return signInsNeeded == 1; }, 30000));
    EXPECT_EQ(notes, QStringList{u"网页登录已失效，请在登录窗口重新登录"_s});
}

TEST_F(UnattendedWildLoop, TheCurrentStateSaysAReconnectionIsUnderWayAndThenTheBattlesAgain) {
    Start(u"[reconnect]\nenabled = true\n"_s);
    windows->OpenMainWindow();
    const auto activity = [this] { return windows->Main()->ActivityLabel()->text(); };
    StartWildLoop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    EXPECT_EQ(activity(), u"正在刷野中...."_s);
    // The web session of the sign-in, which the new zone login is made with.
    sim::test::SignIn(*simulator);
    // Stored while the old connection still stands, so the reconnection finds a valid session as
    // soon as it begins.
    ASSERT_TRUE(CookieStore::Instance().Add(
        QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
        QUrl(simulator->WebBase())));
    simulator->CloseZoneConnection();
    // This state lasts only until the new login, so it is polled for right after the connection is
    // closed.
    ASSERT_TRUE(WaitFor([&] { return activity() == u"正在重新连接...."_s; }, 20000));
    const std::size_t battlesBefore = Count(kBattleRequest);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, battlesBefore + 1, 30000));
    EXPECT_EQ(simulator->Connections().size(), 2u);
    EXPECT_EQ(activity(), u"正在刷野中...."_s);
    // With a session that still holds, the loop waits through the reconnection and goes on; it
    // does not stop and start again.
    EXPECT_EQ(stopped, 0);
}

TEST_F(UnattendedWildLoop, NotificationsCanBeTurnedOff) {
    // Only the notification is left out: the shared steps still expect the loop to stop and the
    // window to go idle.
    LoseTheConnection(u"[notify]\nenabled = false\n"_s, {});
}

TEST_F(UnattendedWildLoop, TheOptionsWindowSavesTheFileKeepingOtherKeys) {
    // The comment behind the value and the proxy key, which the window does not show, are there to
    // see whether a save keeps them.
    Start(u"[reconnect]\nenabled = false ; 断线重连\nproxy = none\n"_s);
    options->OpenWindow();
    ui::OptionsWindow* window = options->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"选项"_s);
    EXPECT_FALSE(window->ReconnectBox()->isChecked());
    window->ReconnectBox()->setChecked(true);
    window->SaveButton()->click();
    // The new value counts at once, without reading the file again or starting anew.
    EXPECT_TRUE(play->Options().reconnect.enabled);
    const QString saved = ReadOptions();
    // Only the value is replaced: the comment, the other key and their order stay. A section the
    // file did not have, such as [tray] below, is written with its default.
    EXPECT_TRUE(saved.startsWith(u"[reconnect]\nenabled = true ; 断线重连\nproxy = none\n"_s))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(u"[tray]\nenabled = true\n"_s)) << saved.toStdString();
}

// The window takes what the file takes: the longest wait and hours the file allows come back
// from a save of the window as they were.
TEST_F(UnattendedWildLoop, TheWindowKeepsTheLongestValuesTheFileTakes) {
    const QString limits = u"[reconnect]\nmax_wait_minutes = %1\n[stop]\nhours = %2\n"_s
                               .arg(ReconnectOptions::kMaxWaitMinutesLimit)
                               .arg(StopConditions::kHoursLimit);
    Start(limits);
    // Shows first that the file's values were taken and not defaulted, so a smaller value after
    // the save can only come from the window.
    ASSERT_EQ(play->Options().reconnect.maxWaitMinutes, ReconnectOptions::kMaxWaitMinutesLimit);
    ASSERT_EQ(play->Options().stop.hours, StopConditions::kHoursLimit);
    options->OpenWindow();
    ASSERT_NE(options->Window(), nullptr);
    options->Window()->SaveButton()->click();
    EXPECT_EQ(play->Options().reconnect.maxWaitMinutes, ReconnectOptions::kMaxWaitMinutesLimit);
    EXPECT_EQ(play->Options().stop.hours, StopConditions::kHoursLimit);
    // The number is written out here, so the test also notices when the limit itself is changed.
    EXPECT_TRUE(ReadOptions().contains(u"max_wait_minutes = 527040"_s))
        << ReadOptions().toStdString();
}

TEST_F(UnattendedWildLoop, AFileNotReadWholeIsNotSavedAndTheWindowSaysWhy) {
    // One semicolon is one byte, so this comment line alone is as long as the read limit: reading
    // ends inside it, and the [stop] section behind it is never seen.
    const QString big = u"[reconnect]\nenabled = false\n"_s +
                        QString(PlayOptionsFile::kReadLimit, u';') + u"\n[stop]\nlevel = 40\n"_s;
    Start(big);
    EXPECT_TRUE(Logged(u"选项文件 options.ini 超过 1 MiB，只读取了开头，不会保存"_s));
    QStringList shown;
    // The hook keeps a reference to the local list, so it is removed below before the first
    // ASSERT, which could leave the test with the hook still set.
    ui::SetMessageHook([&shown](const ui::MessageRequest& request) {
        shown.append(request.text);
        return true;
    });
    options->OpenWindow();
    // A real change, so the save has something to write and the refusal is not just a save with
    // nothing to do.
    options->Window()->ReconnectBox()->setChecked(true);
    options->Window()->SaveButton()->click();
    ui::SetMessageHook({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"选项保存失败："_s)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(u"文件超过 1 MiB，没有完整读取，保存会丢掉其余内容"_s));
    // The file is the same to the last character, with the section that was never read.
    EXPECT_EQ(ReadOptions(), big);
}

} // namespace
