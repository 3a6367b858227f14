#pragma once

// A logged-in client against the game simulator, for the battle tests: the real send path and
// dispatcher (battle-over and over-use notices set the flags), the simulator's record of what
// arrived and when, and the client's clock run faster.

#include "net/packet_codec.h"
#include "session/zone_client.h"
#include "tests/session/fake_shell.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/simulator_login.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace xy::test {

inline constexpr std::uint32_t kPreBattleAll = 0x000B0018;
inline constexpr std::uint32_t kPreBattlePerPet = 0x000B000F;
inline constexpr std::uint32_t kBattleRequest = 0x000B0001;
inline constexpr std::uint32_t kBattleFollowUp = 0x000B0002;
inline constexpr std::uint32_t kBattleAction = 0x000B0003;
inline constexpr std::uint32_t kBattleTurn = 0x000B0006;
inline constexpr std::uint32_t kPetBagList = 0x000B0069;

inline bool IsBattleMessage(std::uint32_t command) {
    return command == kPreBattleAll || command == kPreBattlePerPet || command == kBattleRequest ||
           command == kBattleFollowUp || command == kBattleAction || command == kBattleTurn;
}

// A pet 1 with four skills, as a pet bag list leaves it.
inline PetBag BagWithFirstPet() {
    PetRecord pet;
    pet.number = "025";
    pet.name = GBK("喵喵");
    pet.level = "12";
    pet.experienceToGo = "150";
    pet.levelExperience = "216";
    pet.skillCodes = {"0001", "012E", "01F1", "0022"};
    pet.skillNames = {GBK("撞击"), GBK("火焰喷发"), GBK("生命火焰"), GBK("舍身爆破")};
    PetBag bag;
    bag.pets = {pet, {}, {}, {}, {}, {}};
    bag.count = 1;
    return bag;
}

inline WildMonsterList SceneMonsters() {
    return {{"000D", "013", GBK("火苗龙")}, {"00F0", "240", GBK("小火猴")}};
}

// Runs the calling thread's event loop until the condition holds: queued work (a worker's packet,
// a socket's data) is handled the moment it arrives, as in the client.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || std::chrono::steady_clock::now() >= deadline)
            loop.quit();
    });
    if (condition())
        return true;
    poll.start(5);
    loop.exec();
    return condition();
}

// Runs the event loop for a while.
inline void Pump(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    WaitFor([&] { return std::chrono::steady_clock::now() >= until; }, milliseconds + 1000);
}

class BattleOnSimulator : public testing::Test {
protected:
    // Half the game's clock: 1255 ms last 627.5 ms and 100 ms last 50 ms, so the two pauses stay
    // far apart whatever the jitter of a busy machine, and a battle plays in a few seconds.
    static constexpr double kScale = 0.5;

    void SetUp() override { SetTimeScale(kScale); }
    void TearDown() override {
        client.reset();
        SetTimeScale(1.0);
    }

    void StartLoggedIn(sim::SimulatorOptions options = {}) {
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        // On a thread of its own, so that its time stamps do not wait for the client's thread.
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        const std::optional<ZoneSettings> login = test::PrepareSimulatorLogin(ctx, *simulator);
        ASSERT_TRUE(login.has_value());
        const ZoneSettings& settings = *login;
        client = std::make_unique<ZoneClient>(ctx, settings, log, shell);
        ASSERT_TRUE(client->ConnectBuiltInZone());
        ASSERT_TRUE(WaitFor([&] { return simulator->FramesWithCommand(0x00030015).size() == 1; },
                            5000)); // player details
        ctx.petBag.Set(BagWithFirstPet());
        ctx.wildMonsters.Set(SceneMonsters());
        simulator->ClearRecord();
    }

    // Credit farming's award calls carry the login's query tail, as the web login leaves it.
    void SetAwardQueryTail() {
        LoginValues values = ctx.session.Values();
        values.awardQueryTail =
            ConcatTexts("&angel_uin=123456&angel_key=", simulator->LastLoginKey().toStdString());
        ctx.session.Replace(std::move(values));
    }

    bool WaitForFrames(std::uint32_t command, std::size_t count, int timeoutMs = 60000) {
        // Counted again only when a frame has come: copying the record holds the simulator's
        // lock, which would delay the time stamps of the frames that arrive meanwhile.
        std::size_t seen = 0;
        std::size_t found = 0;
        return WaitFor(
            [&] {
                if (const std::size_t total = simulator->FrameCount(); total != seen) {
                    seen = total;
                    found = simulator->FramesWithCommand(command).size();
                }
                return found >= count;
            },
            timeoutMs);
    }

    std::size_t Count(std::uint32_t command) const {
        return simulator->FramesWithCommand(command).size();
    }

    // The body of a frame as the client built it: lead word, payload length, payload.
    static std::string Body(const sim::ZoneFrame& frame) {
        const qsizetype bodyBytes = 8 + frame.payload.size();
        return frame.bytes.right(bodyBytes).toHex().toUpper().toStdString();
    }

    // The battle messages in the record, in order of arrival.
    std::vector<sim::ZoneFrame> BattleFrames() const {
        std::vector<sim::ZoneFrame> frames;
        for (auto& frame : simulator->Frames())
            if (IsBattleMessage(frame.command))
                frames.push_back(frame);
        return frames;
    }

    // A pause of the game's clock as the scaled clock plays it.
    static std::chrono::nanoseconds Scaled(int milliseconds) {
        return ScaledDuration(milliseconds);
    }

    std::unique_ptr<sim::Simulator> simulator;
    RunContext ctx;
    StatusLog log;
    FakeShell shell;
    std::unique_ptr<ZoneClient> client;
};

// The gap between two frames as the simulator received them.
inline std::chrono::nanoseconds Gap(const sim::ZoneFrame& from, const sim::ZoneFrame& to) {
    return to.received - from.received;
}

// A gap that plays a pause of the game's clock: never noticeably early (a frame that a busy
// machine delivered late shortens the gap after it, hence the slack), and closer to it than to
// any other pause of a battle. Under ThreadSanitizer every thread runs several times slower, so
// the margins are wider there (still telling 100 ms from 1255 ms at half the clock): that run is
// about races, the normal build checks the schedule closely.
#if defined(__SANITIZE_THREAD__)
inline constexpr std::chrono::milliseconds kPauseEarlyMargin{100};
inline constexpr std::chrono::milliseconds kPauseLateMargin{400};
#else
inline constexpr std::chrono::milliseconds kPauseEarlyMargin{30};
inline constexpr std::chrono::milliseconds kPauseLateMargin{200};
#endif

#define EXPECT_PAUSE(gap, pauseMs)                                                                 \
    do {                                                                                           \
        const auto expectedPause = ::xy::ScaledDuration(pauseMs);                                  \
        EXPECT_GE((gap), expectedPause - ::xy::test::kPauseEarlyMargin);                           \
        EXPECT_LT((gap), expectedPause + ::xy::test::kPauseLateMargin);                            \
    } while (false)

} // namespace xy::test
