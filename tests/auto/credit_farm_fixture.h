/*
 * Logs a client in, builds a farm around the simulator's web address and collects what the farm
 * reports through its hooks. A test calls LogIn, then StartFarm, which only builds the farm, and
 * begins a run with farm->Start. The round and totals hooks share one mutex with the readers of
 * the rounds, while the waits poll the simulator's record, the log or those rounds until a time
 * limit. TearDown ends the farm before the simulator's own teardown.
 */
#pragma once

// Credit farming against the game simulator on the fast clock: a logged-in client, a farm whose
// hooks record the rounds and totals it shows, and waits on what reaches the simulator.

#include "auto/credit_farm.h"
#include "battle_fixture.h"
#include "util/gbk.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <vector>

namespace xy::test {

inline constexpr std::uint32_t kCycleStart = 0x00030025;
inline constexpr std::uint32_t kCycleEnd = 0x0003008D;
inline const QByteArray kAwardPath = "/cgi-bin/hurdle_game_award";
inline const QByteArray kLoginPath = "/fcgi-bin/login2";
inline constexpr int kWait = 20000;

// A cycle's 38 one-second rounds last 380 ms on this clock.
inline constexpr double kFarmClock = 0.01;

class CreditFarmOnSimulator : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        SetTimeScale(kFarmClock);
    }
    void LogIn() {
        StartLoggedIn();
        LoginValues values = ctx.session.Values();
        // Built after the login because it needs the key the simulator gave out; the award request
        // is expected to end with exactly this text.
        values.awardQueryTail =
            ConcatTexts("&angel_uin=123456&angel_key=", simulator->LastLoginKey().toStdString());
        ctx.session.Replace(std::move(values));
    }
    Text LogContent() const { return log.Content(); }
    void StartFarm() {
        farm = std::make_unique<CreditFarm>(
            ctx, log,
            CreditFarm::Settings{simulator->WebHostPort().toStdString(),
                                 simulator->WebHostPort().toStdString(), 10},
            CreditFarm::Hooks{[this](int round) {
                                  std::lock_guard lock(mutex);
                                  rounds.push_back(round);
                              },
                              [this](const CreditTotals& shown) {
                                  std::lock_guard lock(mutex);
                                  lastShown = shown;
                                  ++totalsShown;
                              },
                              [this] { loginLost = true; }});
    }
    void TearDown() override {
        // The hooks write to members declared after farm, which are destroyed before it, so the
        // farm has to go here and not in the destructor.
        farm.reset();
        BattleOnSimulator::TearDown();
    }

    std::vector<int> Rounds() {
        std::lock_guard lock(mutex);
        return rounds;
    }
    int LastRound() {
        std::lock_guard lock(mutex);
        // 0 stands for no round yet; the rounds themselves count from 1.
        return rounds.empty() ? 0 : rounds.back();
    }
    bool WaitForRound(int round) {
        return simulator->WaitUntil([&] { return LastRound() == round; }, kWait);
    }
    bool WaitForAwards(int count) {
        return simulator->WaitUntil([&] { return simulator->WebCallCount(kAwardPath) >= count; },
                                    kWait);
    }
    bool WaitForStopLine() {
        return simulator->WaitUntil(
            [&] { return LogContent().find(GBK("刷学分停止")) != Text::npos; }, kWait);
    }
    // Stops and waits until the worker has logged its end.
    void StopAndWait() {
        farm->Stop();
        ASSERT_TRUE(WaitForStopLine());
        // The stop line alone is not the end: the worker count must also reach 0 before a test
        // reads final results.
        ASSERT_TRUE(simulator->WaitUntil([&] { return farm->Workers() == 0; }, kWait));
    }

    std::unique_ptr<CreditFarm> farm;
    std::mutex mutex;
    std::vector<int> rounds;
    CreditTotals lastShown;
    int totalsShown = 0;
    std::atomic<bool> loginLost{false};
};

} // namespace xy::test
