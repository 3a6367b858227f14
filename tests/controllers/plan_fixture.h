/*
 * Runs a client against the simulator under a plan the test writes, with the timers scaled and the
 * wall clock set by the test. Start writes the plan, sets the clock, starts the simulator, builds
 * the windows, loops and controllers, and logs in; the test then calls plan->Start() itself. The
 * plan reaches the loops through the starter, and all of them share one context and log. Tests
 * judge a run by the plan's model, the log and the frames the simulator recorded. TearDown takes
 * the objects apart, users before what they use, and puts the process-wide settings made here
 * back.
 */
#pragma once

// The day's plan on the game simulator, on the scaled clock: a client's loops, its plan controller
// and the news it tells, for the plan's run tests.

#include "bind/activity_binding.h"
#include "bind/pet_bag_binding.h"
#include "bind/profile_binding.h"
#include "bind/window_loop_views.h"
#include "models/pet_bag_model.h"
#include "models/profile_model.h"
#include "play/pet_bag_controller.h"
#include "play/plan_controller.h"
#include "play/profile_controller.h"
#include "play/unattended_play_controller.h"
#include "sim/web_site.h"
#include "tests/auto/battle_fixture.h"
#include "tests/controllers/windowed_loops.h"
#include "tests/support/news_recorder.h"
#include "ui/controls/item_list.h"
#include "ui/fast_levelling_window.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/wall_clock.h"
#include "web/cookie_store.h"

#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkCookie>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace xy::test::plan_run {

using namespace Qt::StringLiterals;

constexpr std::uint32_t kChangeScene = 0x00030004;
constexpr std::uint32_t kCycleStart = 0x00030025;
// Real milliseconds, not game time: at the 0.01 scale, 30 seconds cover 50 game minutes.
constexpr int kWait = 30000;

// The text must match the format exactly; anything else gives an invalid QDateTime and no error.
inline QDateTime At(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm:ss"_s);
}

// The species of a 刷野 slot text ("013|火苗龙") as the battle request carries it.
inline std::string SpeciesHex(const QString& slotText) {
    // "013|火苗龙" gives "013", read as decimal 13, then "d" in hex, padded to "000d" and raised to
    // "000D". Text without a leading number gives "0000".
    return QString::number(slotText.section(u'|', 0, 0).toInt(), 16)
        .rightJustified(4, u'0')
        .toUpper()
        .toStdString();
}

// The context, log, shell, client and simulator come from the base class, so they outlive the
// members declared here.
class PlanOnSimulator : public BattleOnSimulator {
protected:
    // A game minute lasts 0.6 s, a credit cycle 0.4 s, a battle a little over 0.1 s.
    static constexpr double kClock = 0.01;

    void SetUp() override {
        BattleOnSimulator::SetUp();
        // Set after the base's SetUp, so this scale is the one that holds.
        SetTimeScale(kClock);
        // The hook captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return true;
        });
    }
    void TearDown() override {
        // The log is kept in GBK and is converted to the local encoding for the terminal. A test
        // that failed before the plan was built prints nothing here.
        if (HasFailure() && plan) {
            std::fprintf(stderr, "%s\n", QStringFromGbk(log.Content()).toLocal8Bit().constData());
            for (const PlayerNews& told : news.Told())
                std::fprintf(stderr, "news %s %s\n", qPrintable(told.event), qPrintable(told.text));
        }
        // The context outlives the recorder it points to, so the pointer is cleared before
        // anything is taken down.
        ctx.news.store(nullptr);
        // The plan was built on the starter, and the starter on the loops and windows, so they go
        // in that order; the profile controller likewise goes before the client it refers to.
        plan.reset();
        starter.reset();
        play.reset();
        loops.reset();
        petBagView.reset();
        petBag.reset();
        profileView.reset();
        profile.reset();
        client.reset();
        windows.reset();
        ui::SetMessageHook({});
        // The wall clock and the cookie store belong to the whole process; left as they are, they
        // would carry over into the next test.
        UseRealWallClock();
        CookieStore::Instance().Clear();
        BattleOnSimulator::TearDown();
    }

    void WriteFile(const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The wall clock runs on during the login, so a test that needs an exact time calls
    // RunWallClockFrom again just before plan->Start().
    void Start(const QByteArray& planText, const QDateTime& clockFrom) {
        // The file has to be in the folder before the plan controller is built on that folder
        // further down.
        WriteFile(u"plan.ini"_s, planText);
        RunWallClockFrom(clockFrom);
        sim::SimulatorOptions options;
        options.startMap = 72;
        options.bagPets = 4;
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        const std::optional<ZoneSettings> login = PrepareSimulatorLogin(ctx, *simulator);
        ASSERT_TRUE(login.has_value());
        // The browser's session, which a reconnection presents again.
        ASSERT_TRUE(CookieStore::Instance().Add(
            QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
            QUrl(simulator->WebBase())));
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        bind::ShowActivityInMainWindow(log, *windows);
        ui::MainWindow* main = windows->OpenMainWindow();
        client = std::make_unique<ZoneClient>(ctx, *login, log, shell, main->RefreshTimer());
        loops = std::make_unique<test::WindowedLoops>(
            ctx, log, shell, *windows, wildModel, fastModel, creditModel,
            CreditFarm::Settings{simulator->WebHostPort().toStdString(),
                                 simulator->WebHostPort().toStdString(), 10});
        profile = std::make_unique<play::ProfileController>(
            ctx, profileModel, log, shell, *client, simulator->WebBase().toStdString(), wildModel);
        profileView = std::make_unique<bind::ProfileBinding>(*profile, profileModel, *windows);
        petBag = std::make_unique<play::PetBagController>(
            ctx, petBagModel, client->Routes(),
            play::PetBagController::Options{folder.filePath(u"cktp"_s),
                                            simulator->WebBase().toStdString()},
            wildModel);
        petBagView = std::make_unique<bind::PetBagBinding>(*petBag, petBagModel, *windows);
        play = std::make_unique<play::UnattendedPlayController>(folder.path(), ctx, log);
        play->AddLoop(loops->wild.Runner(), [this] { loops->wild.StartOrStop(); });
        play->AddLoop(loops->fast.Runner(), [this] { loops->fast.StartOrStop(); });
        play->AddLoop(loops->credit.Runner());
        play->Attach(*client, shell, simulator->WebHostPort().toStdString());
        ASSERT_TRUE(client->ConnectBuiltInZone());
        // The simulator records what the client sends, so this waits for the login's details
        // request to reach it.
        ASSERT_TRUE(WaitFor([&] { return simulator->FramesWithCommand(0x00030015).size() == 1; },
                            5000)); // player details
        SetAwardQueryTail();
        starter = std::make_unique<bind::WindowLoopStarter>(*windows, ctx, log, loops->Loops());
        starter->Starter().WatchPetBag(true);
        // Passes each list the bag controller reports on to the starter, which has just been told
        // to watch the bag.
        QObject::connect(petBag.get(), &play::PetBagController::petBagListed, &starter->Starter(),
                         &play::LoopStarter::PetBagListed);
        plan = std::make_unique<play::PlanController>(folder.path(), ctx, log, starter->Starter());
        // Stored after the login, so news told before this point is not recorded.
        ctx.news.store(&news);
        // A mistake in the plan text fails here at once, not later as a wait that runs out.
        ASSERT_TRUE(plan->Model().Problems().isEmpty());
    }

    // Tasks count from 0 here, so [task1] of the plan text is task 0.
    plan::TaskState StateOf(int task) const { return plan->Model().Status(task).state; }
    // Gives false when the time runs out. The limit is in real milliseconds: 90 game seconds are
    // passed as ScaledMs(90 * 1000), which is 900.
    bool WaitForState(int task, plan::TaskState state, int timeoutMs = kWait) {
        return WaitFor([&] { return StateOf(task) == state; }, timeoutMs);
    }
    // The log holds GBK bytes, so the line is converted before the search. Part of a line is
    // enough, and an entry from earlier in the test matches too.
    bool Logged(const QString& line) const {
        return log.Content().find(GbkFromQString(line)) != std::string::npos;
    }
    QString PlanState() const { return plan->StatusJson().toObject().value("state"_L1).toString(); }
    // Idle as a start sees it too: the loop's state turns idle on the window thread once the
    // runner has let go, which a busy machine may take a moment to get to.
    bool LoopsIdle() const {
        return !loops->wild.Runner().Active() && !loops->fast.Runner().Active() &&
               !loops->credit.Runner().Active() && loops->wild.State().IsIdle() &&
               loops->fast.State().IsIdle() && loops->credit.State().IsIdle();
    }
    // The battle requests since index from, as their bodies.
    std::vector<std::string> BattleBodies(std::size_t from = 0) const {
        std::vector<std::string> bodies;
        const auto frames = simulator->FramesWithCommand(kBattleRequest);
        // An index at or past the end gives an empty list.
        for (std::size_t i = from; i < frames.size(); ++i)
            bodies.push_back(Body(frames[i]));
        return bodies;
    }

    // Declared first, so the folder is removed only after the other members here are gone.
    QTemporaryDir folder;
    WildBattleModel wildModel;
    FastLevellingModel fastModel;
    CreditFarmingModel creditModel;
    ProfileModel profileModel;
    PetBagModel petBagModel{ctx};
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<test::WindowedLoops> loops;
    std::unique_ptr<play::ProfileController> profile;
    std::unique_ptr<bind::ProfileBinding> profileView;
    std::unique_ptr<play::PetBagController> petBag;
    std::unique_ptr<bind::PetBagBinding> petBagView;
    std::unique_ptr<play::UnattendedPlayController> play;
    std::unique_ptr<bind::WindowLoopStarter> starter;
    std::unique_ptr<play::PlanController> plan;
    NewsRecorder news;
    QStringList messages;
};

} // namespace xy::test::plan_run
