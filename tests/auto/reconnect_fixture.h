/*
 * Lets a test cut the zone connection under a running battle loop and then look at what the
 * reconnector did. A test calls Start with its own options, usually drops the connection in the
 * second battle, and waits on the recorded events. A loss is only noted in lost; the loop is
 * stopped from here only when the reconnector reports the connection gone, with the reason passed
 * on. The query helpers filter what the simulator and the log have recorded so far.
 */
#pragma once

// A wild battle loop logged in on the simulator with a reconnector beside it, on the scaled
// clock: the fixture of the reconnection's tests.

#include "auto/loop_runner.h"
#include "auto/reconnector.h"
#include "auto/wild_battle.h"
#include "battle_fixture.h"
#include "sim/packets.h"
#include "sim/web_site.h"
#include "web/cookie_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace xy::test {

inline constexpr int kStartMap = 72;
inline constexpr int kOtherMap = 73;

inline WildChoice FireOnDragon() {
    return {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")};
}

class Reconnection : public BattleOnSimulator {
protected:
    // A tenth of the game's clock: the 5 s wait lasts half a second.
    static constexpr double kFast = 0.1;

    void SetUp() override {
        BattleOnSimulator::SetUp();
        SetTimeScale(kFast);
    }
    void TearDown() override {
        // The runner and the reconnector work with the base's client, ctx and log, so they go
        // before the base tears those down. The cookie store is shared by the whole process and is
        // cleared so that the next test does not begin with this session's cookie.
        runner.reset();
        reconnector.reset();
        CookieStore::Instance().Clear();
        BattleOnSimulator::TearDown();
    }

    // Logged in, with the web session's cookie in the client's jar as the sign-in leaves it.
    void Start(ReconnectOptions reconnect, sim::SimulatorOptions options = {}) {
        StartLoggedIn(options);
        ASSERT_TRUE(CookieStore::Instance().Add(
            QNetworkCookie(sim::detail::kSessionCookie, simulator->SessionCookieValue()),
            QUrl(simulator->WebBase())));
        reconnector = std::make_unique<Reconnector>(*client, ctx, log, shell,
                                                    simulator->WebHostPort().toStdString());
        reconnector->SetOptions(reconnect);
        // The sign-in pages are the simulator's own, so a sign-in through them stays local.
        reconnector->SetSignInPages(simulator->LoginPageUrl().toStdString(),
                                    {simulator->LandingPageUrl().toStdString()});
        // The member is read at each call, so a test may change jitter after Start, and a fixed
        // value keeps the waits repeatable.
        reconnector->SetJitter([this] { return jitter; });
        // These are real times, not scaled ones: a 5 s wait shows as about 0.5 s between events.
        QObject::connect(&client->Session(), &ZoneSession::connectionLost,
                         [this] { lost.push_back(std::chrono::steady_clock::now()); });
        QObject::connect(reconnector.get(), &Reconnector::connectionGone,
                         [this](const QString& why) {
                             // The reason is recorded before the loop is told to stop, so it is
                             // already there when stopped goes up. The handler uses runner, which
                             // must exist by the time the connection is given up.
                             gone.push_back(why);
                             runner->StopFor(LoopStopCause::Connection, why);
                         });
        runner = std::make_unique<LoopRunner>(ctx);
        runner->Start(
            {.run = [this](RunControl& run) { return RunWildBattle(run, log, FireOnDragon()); },
             .stopped = [this] { ++stopped; }});
    }

    // The second battle has begun when the server drops the connection.
    void DropDuringSecondBattle() {
        ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));
        // The key is taken before the drop, because a new login may replace the simulator's last
        // one and a test could then no longer compare the two.
        keyBefore = simulator->LastLoginKey();
        simulator->CloseZoneConnection();
    }

    std::vector<sim::WebRequest> ZoneLogins() const {
        std::vector<sim::WebRequest> logins;
        for (const auto& request : simulator->WebRequests())
            if (request.path == "/fcgi-bin/login2")
                logins.push_back(request);
        return logins;
    }
    // The argument is a connection's id as the frames carry it, not an index. The frames are
    // copied, so the result does not change while the simulator records more.
    std::vector<sim::ZoneFrame> OnConnection(int connection) const {
        std::vector<sim::ZoneFrame> frames;
        for (const auto& frame : simulator->Frames())
            if (frame.connection == connection)
                frames.push_back(frame);
        return frames;
    }
    bool Logged(const char* utf8) const {
        // The log holds GBK bytes, so the UTF-8 text is converted before the search; unconverted
        // Chinese text would not match.
        return log.Content().find(GbkFromQString(QString::fromUtf8(utf8))) != std::string::npos;
    }

    double jitter = 1.0;
    std::unique_ptr<Reconnector> reconnector;
    std::unique_ptr<LoopRunner> runner;
    std::vector<sim::WebRequest> Requests(const QByteArray& path) const {
        std::vector<sim::WebRequest> found;
        for (const auto& request : simulator->WebRequests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }

    std::vector<std::chrono::steady_clock::time_point> lost;
    QStringList gone;
    QByteArray keyBefore;
    int stopped = 0;
};

} // namespace xy::test
