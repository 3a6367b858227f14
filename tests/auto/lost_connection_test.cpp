// Every loop with the zone connection dropped by the server at each kind of pause, on the
// simulator: with reconnection off the loop ends as a stop does (idle, its tidying up run once, the
// lost connection given as the cause), whichever pause the loss cut; with reconnection on a method
// whose pause between two runs the loss cut goes on once the client is back.

#include "auto/credit_farm.h"
#include "auto/fast_levelling.h"
#include "auto/loop_runner.h"
#include "auto/reconnector.h"
#include "auto/wild_battle.h"
#include "battle_fixture.h"
#include "sim/packets.h"
#include "sim/web_site.h"
#include "web/cookie_store.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace xy;
using namespace xy::test;

namespace {

constexpr std::uint32_t kChangeScene = 0x00030004;
constexpr std::uint32_t kCycleStart = 0x00030025;
constexpr std::uint32_t kCycleEnd = 0x0003008D;
constexpr int kWait = 60000;

enum class LoopKind { Wild, Temple, Credit };

// When the server drops the connection.
enum class Moment {
    AtStart,     // at once: the loop's first pause
    AfterFrame,  // once a frame with this command has come
    BetweenRuns, // once a run has completed: the pause before the next one
};

struct DropCase {
    std::string name;
    LoopKind loop;
    int method = 0; // temple method
    Moment moment;
    std::uint32_t command = 0;  // AfterFrame
    std::size_t occurrence = 1; // AfterFrame: this many frames with the command
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

WildChoice FireOnDragon() {
    return {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")};
}

class LostConnection : public BattleOnSimulator {
protected:
    void TearDown() override {
        runner.reset();
        farm.reset();
        reconnector.reset();
        CookieStore::Instance().Clear();
        BattleOnSimulator::TearDown();
    }

    // Logged in on map 73 without VIP, so that the temple methods travel and send the per-pet
    // pre-battle forms; battles end only after their last repetition.
    void LogIn(bool reconnect) {
        sim::SimulatorOptions options;
        options.startMap = 73;
        options.vip = false;
        options.skillActionsPerBattle = 50;
        StartLoggedIn(options);
        ASSERT_TRUE(CookieStore::Instance().Add(
            QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
            QUrl(simulator->WebBase())));
        LoginValues values = ctx.session.Values();
        values.awardQueryTail =
            ConcatTexts("&angel_uin=123456&angel_key=", simulator->LastLoginKey().toStdString());
        ctx.session.Replace(std::move(values));
        reconnector = std::make_unique<Reconnector>(*client, ctx, log, shell,
                                                    simulator->WebHostPort().toStdString());
        reconnector->SetOptions({.enabled = reconnect, .maxAttempts = 3});
        reconnector->SetJitter([] { return 1.0; });
        // As the application does: the loops stop when the connection is not coming back.
        QObject::connect(reconnector.get(), &Reconnector::connectionGone,
                         [this](const QString& why) {
                             ++gone;
                             if (runner)
                                 runner->StopFor(LoopStopCause::Connection, why);
                             if (farm && farm->Running())
                                 farm->Stop();
                         });
    }

    void StartLoop(const DropCase& c) {
        if (c.loop == LoopKind::Credit) {
            farm = std::make_unique<CreditFarm>(
                ctx, log,
                CreditFarm::Settings{simulator->WebHostPort().toStdString(),
                                     simulator->WebHostPort().toStdString(), 10},
                CreditFarm::Hooks{});
            loop = &farm->Runner();
            QObject::connect(loop, &LoopRunner::loopStopped, [this] { ++stopped; });
            farm->Start("2017");
            return;
        }
        runner = std::make_unique<LoopRunner>(ctx);
        loop = runner.get();
        if (c.loop == LoopKind::Wild) {
            runner->Start(
                {.run = [this](RunControl& run) { return RunWildBattle(run, log, FireOnDragon()); },
                 .stopped = [this] { ++stopped; }});
            return;
        }
        runner->Start({.run = [this, method = c.method](
                                  RunControl& run) { return RunFastMethod(run, log, method); },
                       .betweenRuns = BetweenFastRuns,
                       .stopped = [this] { ++stopped; }});
    }

    // Drops the connection at the case's moment; the time of the loss as the client's thread saw
    // it is kept.
    void DropAt(const DropCase& c) {
        switch (c.moment) {
        case Moment::AtStart:
            break;
        case Moment::AfterFrame:
            ASSERT_TRUE(WaitForFrames(c.command, c.occurrence, kWait));
            break;
        case Moment::BetweenRuns: {
            bool finished = false;
            const QMetaObject::Connection watch =
                QObject::connect(loop, &LoopRunner::runFinished, [&] { finished = true; });
            const bool came = WaitFor([&] { return finished; }, kWait);
            QObject::disconnect(watch);
            ASSERT_TRUE(came);
            break;
        }
        }
        simulator->CloseZoneConnection();
    }

    bool Idle() const { return loop->State().IsIdle() && !loop->Active(); }

    std::unique_ptr<Reconnector> reconnector;
    std::unique_ptr<LoopRunner> runner;
    std::unique_ptr<CreditFarm> farm;
    LoopRunner* loop = nullptr;
    int stopped = 0;
    int gone = 0;
};

class DropWithoutReconnection : public LostConnection,
                                public testing::WithParamInterface<DropCase> {};

TEST_P(DropWithoutReconnection, TheLoopEndsAsAStopDoes) {
    const DropCase& c = GetParam();
    // The temple runs are long: a quarter of the game's clock; credit cycles a hundredth.
    SetTimeScale(c.loop == LoopKind::Credit ? 0.01 : 0.25);
    LogIn(false);
    StartLoop(c);
    DropAt(c);

    ASSERT_TRUE(WaitFor([&] { return gone == 1; }, kWait));
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kWait))
        << "the loop is left " << static_cast<int>(loop->State().Current());
    ASSERT_TRUE(WaitFor([&] { return stopped == 1; }, kWait));
    if (c.loop != LoopKind::Credit)
        EXPECT_EQ(loop->LastStopCause(), LoopStopCause::Connection);
    else
        EXPECT_NE(log.Content().find(GBK("刷学分停止")), Text::npos);

    // Nothing follows: no second tidying up, and the runner takes a new start.
    Pump(ScaledMs(3000));
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(simulator->Connections().size(), 1u);
}

std::vector<DropCase> DropCases() {
    std::vector<DropCase> cases = {
        {"WildOpeningStep", LoopKind::Wild, 0, Moment::AtStart},
        {"WildStepPause", LoopKind::Wild, 0, Moment::AfterFrame, kBattleRequest},
        {"WildTurnPause", LoopKind::Wild, 0, Moment::AfterFrame, kBattleTurn},
        {"WildAfterABattle", LoopKind::Wild, 0, Moment::BetweenRuns},
        {"CreditRound", LoopKind::Credit, 0, Moment::AfterFrame, kCycleStart},
        {"CreditAfterTheCycle", LoopKind::Credit, 0, Moment::AfterFrame, kCycleEnd},
        {"CreditAfterACycle", LoopKind::Credit, 0, Moment::BetweenRuns},
    };
    for (int method = 0; method < kFastMethodCount; ++method) {
        const std::string prefix = "Method" + std::to_string(method);
        cases.push_back({prefix + "Opening", LoopKind::Temple, method, Moment::AtStart});
        cases.push_back({prefix + "AfterTheTravel", LoopKind::Temple, method, Moment::AfterFrame,
                         kChangeScene});
        cases.push_back({prefix + "PreBattleForms", LoopKind::Temple, method, Moment::AfterFrame,
                         kPreBattlePerPet});
        cases.push_back(
            {prefix + "ScriptStep", LoopKind::Temple, method, Moment::AfterFrame, kBattleRequest});
        cases.push_back({prefix + "BetweenRuns", LoopKind::Temple, method, Moment::BetweenRuns});
    }
    // The closing pairs of the two-pet methods.
    cases.push_back(
        {"Method0ClosingPair", LoopKind::Temple, 0, Moment::AfterFrame, kBattleTurn, 2});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pauses, DropWithoutReconnection, testing::ValuesIn(DropCases()),
                         [](const testing::TestParamInfo<DropCase>& info) {
                             return info.param.name;
                         });

class DropBetweenRunsWithReconnection : public LostConnection,
                                        public testing::WithParamInterface<int> {};

TEST_P(DropBetweenRunsWithReconnection, TheMethodGoesOnOnceTheClientIsBack) {
    const int method = GetParam();
    SetTimeScale(0.25);
    LogIn(true);
    const DropCase c{"", LoopKind::Temple, method, Moment::BetweenRuns};
    StartLoop(c);
    DropAt(c);

    // A new connection, and the next run's battle on it.
    ASSERT_TRUE(WaitFor([&] { return simulator->Connections().size() == 2; }, kWait));
    const int second = simulator->Connections().back().id;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& frame : simulator->FramesWithCommand(kBattleRequest))
                if (frame.connection == second)
                    return true;
            return false;
        },
        kWait));
    EXPECT_TRUE(loop->Running());
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(gone, 0);
    runner->RequestStop();
    ASSERT_TRUE(WaitFor([&] { return Idle() && stopped == 1; }, kWait));
}

INSTANTIATE_TEST_SUITE_P(Methods, DropBetweenRunsWithReconnection,
                         testing::Range(0, kFastMethodCount));

} // namespace
