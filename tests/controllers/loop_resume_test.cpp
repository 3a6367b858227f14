// Every loop goes on after a reconnection and after a new sign-in with what ran, whatever the
// window's list shows meanwhile: each temple method and credit farming with its project, on the
// simulator's record; and a stop condition counts on across the gap.

#include "bind/credit_farming_binding.h"
#include "bind/fast_levelling_binding.h"
#include "controllers/options_window_controller.h"
#include "play/credit_farming_controller.h"
#include "play/fast_levelling_controller.h"
#include "play/unattended_play_controller.h"
#include "sim/web_site.h"
#include "tests/auto/battle_fixture.h"
#include "tests/sim/sim_test_support.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/fast_levelling_window.h"
#include "ui/message_box.h"
#include "ui/notification.h"
#include "ui/window_registry.h"
#include "web/cookie_store.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using namespace xy;
using namespace xy::test;

namespace {

// The command of the frame that opens a credit farming cycle. Its body is compared before and
// after the gap to tell whether the same project goes on.
constexpr std::uint32_t kCycleStart = 0x00030025;

// Both kinds close the zone connection. NewSignIn also expires the web session, so play cannot go
// on until the player has signed in again.
enum class Gap { Reconnection, NewSignIn };

// The fixture prepares in two steps. SetUp scales the clock and installs the hooks, while Start,
// called by the test itself, writes options.ini and builds the simulator, the controllers and the
// windows over it. Interrupt then cuts the connection, and the tests compare the frames recorded
// on the newest connection with those from before the cut.
class LoopResume : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        // A pause of 1000 ms takes 50 ms here. A test may set another scale before it calls Start.
        SetTimeScale(0.05);
        // Message texts are collected instead of shown. A resumed loop must not ask the player
        // anything, so the tests expect this list to stay empty.
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return true;
        });
        ui::SetNotificationHook([](const ui::NotificationRequest&) {});
    }
    void TearDown() override {
        // play goes first, because its loops refer to the runners and its callbacks call into fast
        // and credit. Each binding goes before the controller it was built on, and the windows go
        // after both bindings.
        play.reset();
        creditBinding.reset();
        credit.reset();
        fastBinding.reset();
        fast.reset();
        windows.reset();
        // The hook captures this fixture, so it must be taken out before the fixture is destroyed.
        ui::SetMessageHook({});
        ui::SetNotificationHook({});
        // The store is one instance for the whole process. A session cookie left in it would carry
        // over into the next test.
        CookieStore::Instance().Clear();
        BattleOnSimulator::TearDown();
    }

    // As the application puts them together.
    void Start(const QByteArray& optionsText = "[reconnect]\nenabled = true\n") {
        // This is the folder later given to the UnattendedPlayController, so the options have to
        // be on disk before that controller is built.
        QFile file(folder.filePath(QStringLiteral("options.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(optionsText);
        file.close();
        sim::SimulatorOptions options;
        options.startMap = 72;
        options.vip = true;
        StartLoggedIn(options);
        // The simulator's session cookie is stored under the simulator's own web address.
        // Interrupt does the same with the new value after a second sign-in.
        ASSERT_TRUE(CookieStore::Instance().Add(
            QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
            QUrl(simulator->WebBase())));
        SetAwardQueryTail();
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{QStringLiteral("test"), nullptr, false});
        fast = std::make_unique<play::FastLevellingController>(ctx, fastModel, log);
        fastBinding = std::make_unique<bind::FastLevellingBinding>(*fast, *windows);
        credit = std::make_unique<play::CreditFarmingController>(
            ctx, creditModel, log, shell,
            CreditFarm::Settings{simulator->WebHostPort().toStdString(),
                                 simulator->WebHostPort().toStdString(), 10});
        creditBinding = std::make_unique<bind::CreditFarmingBinding>(*credit, *windows);
        play = std::make_unique<play::UnattendedPlayController>(folder.path(), ctx, log);
        // The second argument is what takes the loop up again. It calls ResumeLastRun instead of
        // pressing the window's button, so the list's current slot plays no part in it.
        play->AddLoop(fast->Runner(), [this] { fast->ResumeLastRun(); });
        play->AddLoop(credit->Runner(), [this] { credit->ResumeLastRun(); });
        play->AddOtherLoop([this] { return credit->StopFarming(); });
        pages = MakeSignInPages(simulator->WebHostPort(), simulator->WebHostPort());
        // Attach gets a pointer to pages, which is why pages is a member and not a local: it has
        // to live as long as play may use it.
        play->Attach(*client, shell, simulator->WebHostPort().toStdString(), &pages);
        QObject::connect(play.get(), &play::UnattendedPlayController::signInNeeded,
                         [this] { ++signInsNeeded; });
        windows->OpenMainWindow();
    }

    // The connection goes; with a new sign-in the web session goes first, and the player signs
    // in again once asked to.
    void Interrupt(Gap gap) {
        // The session expires before the connection drops. In the other order a quick reconnection
        // could still succeed with the old session, and no sign-in would be asked for.
        if (gap == Gap::NewSignIn)
            simulator->ExpireWebSession();
        simulator->CloseZoneConnection();
        if (gap == Gap::Reconnection)
            return;
        // The counter is not set back anywhere, so this wait fits one new sign-in per test. With a
        // second one it would be satisfied at once by the first signal.
        ASSERT_TRUE(WaitFor([&] { return signInsNeeded == 1; }, 30000));
        sim::test::SignIn(*simulator);
        ASSERT_TRUE(CookieStore::Instance().Add(
            QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
            QUrl(simulator->WebBase())));
        // By now the new cookie is in the store, so play goes on with the new session and not with
        // the expired one.
        play->SignedInAgain();
    }

    // The frames with this command on the newest connection.
    std::vector<sim::ZoneFrame> OnNewestConnection(std::uint32_t command) const {
        // The last entry is taken as the newest connection. There has to be at least one, since
        // back() on an empty list is undefined.
        const int newest = simulator->Connections().back().id;
        std::vector<sim::ZoneFrame> frames;
        for (const auto& frame : simulator->FramesWithCommand(command))
            if (frame.connection == newest)
                frames.push_back(frame);
        return frames;
    }
    bool WaitOnNewConnection(std::uint32_t command) {
        return WaitFor(
            [&] {
                // Two connections mean the one from the login and one made after the gap. Without
                // the size check, frames sent before the cut would already satisfy the wait.
                return simulator->Connections().size() >= 2 && !OnNewestConnection(command).empty();
            },
            60000);
    }

    QTemporaryDir folder;
    SignInPages pages;
    std::unique_ptr<ui::WindowRegistry> windows;
    FastLevellingModel fastModel;
    CreditFarmingModel creditModel;
    std::unique_ptr<play::FastLevellingController> fast;
    std::unique_ptr<bind::FastLevellingBinding> fastBinding;
    std::unique_ptr<play::CreditFarmingController> credit;
    std::unique_ptr<bind::CreditFarmingBinding> creditBinding;
    std::unique_ptr<play::UnattendedPlayController> play;
    QStringList messages;
    int signInsNeeded = 0;
};

// In each case below method and listedThen differ. With equal slots a resume that wrongly read the
// list would go unnoticed.
struct TempleCase {
    int method;     // the list slot that ran
    int listedThen; // the slot the list shows when the connection goes
    Gap gap;
};

class TempleMethodResumes : public LoopResume, public testing::WithParamInterface<TempleCase> {};

// The body of the first battle request serves as the method's mark. For the case {1, 0} the run
// starts from slot 1, the list is moved to slot 0, and the first request on the new connection
// must still carry slot 1's body.
TEST_P(TempleMethodResumes, WithTheMethodThatRanNotTheListsCurrentOne) {
    const TempleCase c = GetParam();
    Start();
    auto* window =
        static_cast<ui::FastLevellingWindow*>(windows->Open(ui::WindowKind::FastLevelling));
    ASSERT_NE(window, nullptr);
    window->MethodList()->SetCurrentSlot(c.method);
    window->StartButton()->click();
    // The request must be on record before front() reads its body, and before the list moves to
    // another slot.
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    const std::string ran = Body(simulator->FramesWithCommand(kBattleRequest).front());
    window->MethodList()->SetCurrentSlot(c.listedThen);

    Interrupt(c.gap);
    ASSERT_TRUE(WaitOnNewConnection(kBattleRequest));
    EXPECT_EQ(Body(OnNewestConnection(kBattleRequest).front()), ran);
    EXPECT_TRUE(fast->State().IsRunning());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
}

// Slots 0 to 3 are each tried with a new sign-in, slots 1 and 3 also with a plain reconnection. A
// name such as Method1AfterAReconnection is built from the method and the gap only, so two cases
// that differ just in listedThen would clash, and test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Methods, TempleMethodResumes,
    testing::Values(TempleCase{0, 2, Gap::NewSignIn}, TempleCase{1, 0, Gap::NewSignIn},
                    TempleCase{2, 1, Gap::NewSignIn}, TempleCase{3, 0, Gap::NewSignIn},
                    TempleCase{1, 0, Gap::Reconnection}, TempleCase{3, 0, Gap::Reconnection}),
    [](const testing::TestParamInfo<TempleCase>& info) {
        return "Method" + std::to_string(info.param.method) +
               (info.param.gap == Gap::NewSignIn ? "AfterANewSignIn" : "AfterAReconnection");
    });

class CreditFarmingResumes : public LoopResume, public testing::WithParamInterface<Gap> {};

// The project is recognised by the body of its cycle start. The cycle that was cut is not
// continued: the new connection must see a cycle start of its own, with the same body although the
// list has moved to slot 3.
TEST_P(CreditFarmingResumes, WithItsProjectAndItsCycleStartsAgain) {
    SetTimeScale(0.01); // a cycle's 38 one-second rounds in 380 ms
    Start();
    auto* window = static_cast<ui::CreditWindow*>(windows->Open(ui::WindowKind::Credit));
    ASSERT_NE(window, nullptr);
    window->ProjectList()->SetCurrentSlot(1); // 刷魅力 [皇家舞会]
    window->StartButton()->click();
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleStart, 1, 20000));
    const std::string ran = Body(simulator->FramesWithCommand(kCycleStart).front());
    window->ProjectList()->SetCurrentSlot(3);

    Interrupt(GetParam());
    ASSERT_TRUE(WaitOnNewConnection(kCycleStart));
    EXPECT_EQ(Body(OnNewestConnection(kCycleStart).front()), ran);
    EXPECT_TRUE(credit->State().IsRunning());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gaps, CreditFarmingResumes,
                         testing::Values(Gap::Reconnection, Gap::NewSignIn),
                         [](const testing::TestParamInfo<Gap>& info) {
                             return info.param == Gap::NewSignIn ? "AfterANewSignIn"
                                                                 : "AfterAReconnection";
                         });

// Two runs stop the loop: one before the sign-in, one after it.
TEST_F(LoopResume, AStopConditionCountsOnAcrossANewSignIn) {
    // With battles = 2 the first run counts 1, the cut run counts nothing and the resumed run
    // counts 2. A count begun afresh after the sign-in would let a third run finish.
    Start("[reconnect]\nenabled = true\n[stop]\nbattles = 2\n");
    int runs = 0;
    QObject::connect(&fast->Runner(), &LoopRunner::runFinished, [&] { ++runs; });
    auto* window =
        static_cast<ui::FastLevellingWindow*>(windows->Open(ui::WindowKind::FastLevelling));
    window->MethodList()->SetCurrentSlot(2);
    window->StartButton()->click();
    ASSERT_TRUE(WaitFor([&] { return runs == 1; }, 60000));
    // The second run has begun when the connection goes: that run is cut, not counted.
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
    Interrupt(Gap::NewSignIn);
    // Both conditions are needed, as an inactive runner alone could also be seen before the loop
    // is taken up again. The test waits for at least 2 runs, so a surplus run fails the exact
    // comparison below instead of running into the timeout.
    ASSERT_TRUE(WaitFor([&] { return !fast->Runner().Active() && runs >= 2; }, 120000));
    EXPECT_EQ(runs, 2);
    // The cause shows that the stop condition ended the loop, not the lost connection.
    EXPECT_EQ(fast->Runner().LastStopCause(), LoopStopCause::Condition);
}

} // namespace
