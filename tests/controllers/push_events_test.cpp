// The push messages of a client playing on the simulator: the loops that stop by themselves say
// why, a sign-in needed says so once, the digest comes at its time with the figures of the
// statistics database, and a service that stalls or fails never moves a battle message.

#include "bind/wild_battle_binding.h"
#include "controllers/options_window_controller.h"
#include "play/push_controller.h"
#include "play/statistics_controller.h"
#include "play/unattended_play_controller.h"
#include "play/wild_battle_controller.h"
#include "sim/web_site.h"
#include "stats/stats_recorder.h"
#include "tests/auto/battle_fixture.h"
#include "tests/push/push_fixture.h"
#include "ui/controls/item_list.h"
#include "ui/notification.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "web/cookie_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A body that is no JSON object gives an empty object, whose lookups give empty strings, so a
// malformed message fails the text comparisons of a test instead of stopping it.
QJsonObject JsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Start joins the simulator, a client logged in to it and the HTTP receiver that stands for the
// push service; StartWildLoop then plays through the window as a player would. loopStopped marks
// the end of a loop in stopped and stoppedAt, and the tests compare that with the requests the
// receiver holds.
class PushOnSimulator : public BattleOnSimulator {
protected:
    // The notification hook and the cookie store are shared by the whole process, so they are
    // emptied for the next test. play goes first among the controllers because it was given push
    // as a raw pointer and the controller's runner; binding goes before the controller and the
    // windows it joins. The base comes last, after what was built on its context and log.
    void TearDown() override {
        ui::SetNotificationHook({});
        CookieStore::Instance().Clear();
        play.reset();
        binding.reset();
        controller.reset();
        statistics.reset();
        windows.reset();
        push.reset();
        BattleOnSimulator::TearDown();
    }

    // The caller's text follows the [push] section, so it has to open with a section of its own,
    // or its keys would belong to [push]. Only the fixture's own part goes through arg, so the
    // options are appended as they are. The file is written before the controllers that get its
    // folder are built.
    void Start(const QString& options, sim::SimulatorOptions simulatorOptions = {}) {
        WriteOptions(u"[push]\nwebhook_url = %1/hook\n"_s.arg(receiver.Base()) + options);
        StartLoggedIn(std::move(simulatorOptions));
        // The web session's cookie, as the sign-in leaves it: a reconnection logs in with it.
        ASSERT_TRUE(CookieStore::Instance().Add(
            QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
            QUrl(simulator->WebBase())));
        // The name given to LoggedIn is the one the messages must carry as their account and in
        // their title.
        push = std::make_unique<play::PushController>(folder.path(), ctx, log);
        push->LoggedIn(u"喵喵（123456）"_s, Database());
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        controller = std::make_unique<play::WildBattleController>(ctx, model, log);
        binding = std::make_unique<bind::WildBattleBinding>(*controller, *windows);
        // The time is taken inside the signal, not when the test notices the stop, so the polling
        // of WaitFor adds nothing to the delay that is measured.
        QObject::connect(controller.get(), &play::WildBattleController::loopStopped, [this] {
            ++stopped;
            stoppedAt = std::chrono::steady_clock::now();
        });
        play = std::make_unique<play::UnattendedPlayController>(folder.path(), ctx, log);
        play->SetPush(push.get());
        // The last argument is the reason the message must carry when the monster is no longer
        // there; the stops with a cause of their own, such as a stop condition or a lost
        // connection, are expected under other reasons.
        play->AddLoop(
            controller->Runner(), [this] { controller->StartOrStop(); }, u"monster-gone"_s);
        play->Attach(*client, shell, simulator->WebHostPort().toStdString());
        // A hook that does nothing still takes the notifications; the {} in TearDown removes it.
        ui::SetNotificationHook([](const ui::NotificationRequest&) {});
    }
    // The push controller, the statistics controller and the digest all get this path, so the
    // digest reads the rows that the battles of the same test wrote.
    QString Database() const { return stats::StatsDatabasePath(folder.path(), u"123456"_s); }
    // The file is closed when the helper returns, so its text is complete before anything reads
    // it. A failed ASSERT here leaves only this helper: the test is marked as failed, but its
    // caller goes on.
    void WriteOptions(const QString& text) {
        QFile file(folder.filePath(u"options.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The window is opened first because the registry is then asked for it, and the slots are
    // filled before one is selected. Monster slot 0 and skill slot 1, 火焰喷发, are what the click on
    // the start button plays with.
    void StartWildLoop() {
        windows->Open(ui::WindowKind::WildBattle);
        ui::WildBattleWindow* window = windows->WildBattle();
        model.SetMonsterSlot(0, u"013|火苗龙"_s);
        const QString skills[] = {u"撞击"_s, u"火焰喷发"_s, u"生命火焰"_s, u"舍身爆破"_s};
        for (int i = 0; i < 4; ++i)
            model.SetSkillSlot(i, skills[i]);
        window->MonsterList()->SetCurrentSlot(0);
        window->SkillList()->SetCurrentSlot(1);
        window->StartButton()->click();
    }
    // The messages the receiver has, as JSON.
    std::vector<QJsonObject> Messages() const {
        // Built anew on each call, in the order of the receiver's list; a copy taken earlier does
        // not grow with later requests.
        std::vector<QJsonObject> messages;
        for (const ReceivedRequest& request : receiver.Requests())
            messages.push_back(JsonOf(request.body));
        return messages;
    }
    // True from count requests on, so it does not show that there were no more. Tests that need an
    // exact number pump for a while afterwards and compare the size.
    bool WaitForMessages(int count, int timeoutMs = 10000) {
        return WaitFor([&] { return receiver.Requests().size() >= count; }, timeoutMs);
    }

    LoopbackHttpServer receiver;
    QTemporaryDir folder;
    WildBattleModel model;
    std::unique_ptr<play::PushController> push;
    // Set only by the digest test; elsewhere it stays null and its reset does nothing.
    std::unique_ptr<play::StatisticsController> statistics;
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<play::WildBattleController> controller;
    std::unique_ptr<bind::WildBattleBinding> binding;
    std::unique_ptr<play::UnattendedPlayController> play;
    // A count and not a flag, so a loop that reports its stop twice can be told from one that
    // reports it once.
    int stopped = 0;
    // Has a meaning only once stopped is above 0.
    std::chrono::steady_clock::time_point stoppedAt;
};

TEST_F(PushOnSimulator, AStopConditionReachesTheReceiverWithinTwoSeconds) {
    Start(u"[stop]\nbattles = 1\n"_s);
    StartWildLoop();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 60000));
    ASSERT_TRUE(WaitForMessages(1));
    const QJsonObject message = Messages()[0];
    EXPECT_EQ(message["event"].toString(), u"loop-stopped");
    EXPECT_EQ(message["reason"].toString(), u"stop-condition");
    EXPECT_EQ(message["account"].toString(), u"喵喵（123456）");
    EXPECT_TRUE(message["text"].toString().contains(u"已完成 1 次，停止"));
    EXPECT_TRUE(message["title"].toString().contains(u"喵喵（123456）"));
    // Both times come from the steady clock, so a change of the system time during the test does
    // not matter.
    EXPECT_LE(receiver.Requests()[0].at - stoppedAt, 2s);
}

TEST_F(PushOnSimulator, TheOverUseNoticeIsTold) {
    sim::SimulatorOptions options;
    options.overuseBattles = 1;
    // No [stop] section is written, so a battle count cannot be what ends this loop.
    Start({}, options);
    StartWildLoop();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 60000));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages()[0]["reason"].toString(), u"over-use");
    EXPECT_TRUE(Messages()[0]["text"].toString().contains(u"账号使用过度"));
}

TEST_F(PushOnSimulator, ALostConnectionWithoutReconnectionIsTold) {
    Start({});
    StartWildLoop();
    // A battle request on the wire proves that the loop is running before its connection is cut.
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    simulator->CloseZoneConnection();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 20000));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages()[0]["reason"].toString(), u"connection-lost");
}

TEST_F(PushOnSimulator, AMonsterGoneAfterSomeBattlesIsTold) {
    Start({});
    StartWildLoop();
    // The second request shows that a whole battle went well and the next began, so the monster
    // goes missing from a loop that had already found it.
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    ctx.wildMonsters.Set({}); // the scene changed under the loop
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 60000));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages()[0]["event"].toString(), u"loop-stopped");
    EXPECT_EQ(Messages()[0]["reason"].toString(), u"monster-gone");
}

TEST_F(PushOnSimulator, AReconnectionGivenUpIsTold) {
    Start(u"[reconnect]\nenabled = true\nmax_attempts = 1\n"_s);
    StartWildLoop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    // Five refusals against one allowed attempt leave no way in. They are set before the
    // connection is closed, or a quick reconnection could log in ahead of them.
    simulator->RefuseNextZoneLogins(5);
    simulator->CloseZoneConnection();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 60000));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages()[0]["event"].toString(), u"loop-stopped");
    EXPECT_EQ(Messages()[0]["reason"].toString(), u"reconnect-gave-up");
}

TEST_F(PushOnSimulator, ASignInNeededIsToldOnceAndNotAsAStoppedLoop) {
    Start(u"[reconnect]\nenabled = true\n"_s);
    StartWildLoop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    // The session has to be dead before the connection drops; the other way round the reconnection
    // could still use the cookie that Start stored.
    simulator->ExpireWebSession();
    simulator->CloseZoneConnection();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 30000));
    ASSERT_TRUE(WaitForMessages(1));
    // Time for a second message, such as a loop-stopped one, to arrive before the messages are
    // counted.
    Pump(300);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["event"].toString(), u"sign-in-needed");
}

TEST_F(PushOnSimulator, TheDigestComesAtItsTimeWithTheDaysFigures) {
    Start(u"[stop]\nbattles = 2\n"_s);
    // Built before the loop starts, so that both battles are recorded.
    statistics = std::make_unique<play::StatisticsController>(ctx, log, Database());
    StartWildLoop();
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 60000));
    statistics.reset(); // written to the end
    // This is the loop-stopped message; it takes index 0 and leaves index 1 for the digest.
    ASSERT_TRUE(WaitForMessages(1));

    // Thirty seconds of the game's clock before the digest's minute, played 100 times faster.
    SetTimeScale(0.01);
    const QDateTime now = QDateTime::currentDateTime();
    // The seconds are cut off and two minutes added, which gives a whole minute one to two minutes
    // ahead. At 14:05:40 the digest is due at 14:07:00, and its clock starts at 14:06:30.
    const QTime at = QTime(now.time().hour(), now.time().minute()).addSecs(120);
    const QDateTime due(now.date(), at);
    // The digest shares the news and the outbox of the push controller, so its message reaches the
    // same receiver, but it runs on a clock of its own.
    push::PushDigest digest(push->News(), push->Outbox(),
                            ScaledClock{due.toMSecsSinceEpoch() - 30'000});
    digest.SetTime(at);
    digest.SetDatabase(Database());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForMessages(2, 5000));
    // The bound is 250 ms and not the full 300 because the digest's clock was already running when
    // started was taken.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms); // 30 s at 1/100
    const QJsonObject message = Messages()[1];
    EXPECT_EQ(message["event"].toString(), u"digest");
    const QJsonObject figures = message["figures"].toObject();
    EXPECT_EQ(figures["battles"].toInteger(), 2);
    // Without bag lists after the battles their experience is not known: 0, not a guess.
    EXPECT_EQ(figures["experience"].toInteger(), 0);
    EXPECT_EQ(figures["connection_losses"].toInteger(), 0);
    EXPECT_TRUE(message["text"].toString().contains(u"战斗 2 场"));
    // 300 ms are another 30 seconds of the digest's clock, which is then still inside the digest's
    // minute; a digest that forgot it had been sent would come again here.
    Pump(300);
    EXPECT_EQ(receiver.Requests().size(), 2); // once a day
}

TEST_F(PushOnSimulator, AStalledAndAFailingServiceMoveNoBattleMessage) {
    // Two channels that misbehave in different ways: this one takes the request and stalls, while
    // the fixture's receiver answers with an error.
    LoopbackHttpServer stalled;
    stalled.SetStalled(true);
    receiver.SetAnswer({500, "down"});
    Start(u"[stop]\nbattles = 3\n[push.slow]\nservice = webhook\naddress = %1/hook\n"_s.arg(
        stalled.Base()));
    StartWildLoop();
    // News while the battles play: every message queues behind a service that does not take it.
    for (int i = 0; i < 6 && stopped == 0; ++i) {
        // Two kinds of event in each round, told on the thread that also drives the battles, so
        // any waiting in Tell would show in the pauses measured below.
        ctx.news.load()->Tell({u"level-up"_s, {}, u"第 %1 条"_s.arg(i)});
        ctx.news.load()->Tell({u"waiting-for-game"_s, {}, u"第 %1 条"_s.arg(i)});
        // A round lasts a little longer than the 1255 ms pause between battles, which spreads the
        // news over the battles instead of telling it all before the first.
        Pump(ScaledMs(1500));
    }
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, 90000));
    const auto frames = BattleFrames();
    int checked = 0;
    // Starts at 1 because a pause needs the frame before it.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].command != kBattleRequest)
            continue;
        EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), 1255);
        ++checked;
    }
    // Without this count the loop above would also pass when it found no battle request at all.
    EXPECT_EQ(checked, 3);
    // The failing service answers again: what waited is delivered, nothing lost.
    receiver.SetAnswer({200, "ok"});
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QJsonObject& message : Messages())
                if (message["event"].toString() == u"loop-stopped")
                    return true;
            return false;
        },
        20000));
    // The stop was told after this news, so finding it as well shows that the older messages were
    // not given up for the newest.
    bool waited = false;
    for (const QJsonObject& message : Messages())
        waited = waited || message["event"].toString() == u"waiting-for-game";
    EXPECT_TRUE(waited);
}

} // namespace
