// The battle messages' bodies as sent, and the pre-battle request on the wire.

#include "auto/battle_messages.h"
#include "battle_fixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace xy;
using namespace xy::test;

namespace {

struct BodyCase {
    const char* message;
    Text body;
    const char* expected;
};

// The bodies are compared as hex text. After eight zero digits come eight that give the number of
// bytes still to follow: in per-pet 1, 0000000C stands before 12 bytes, and the pet number is the
// 01 after 00000006. The battle and skill codes are widened to four bytes, high byte first, so the
// request for 0x00F0 carries 000000F0 after its leading 01.
TEST(BattleMessages, BodiesAsSent) {
    const BodyCase cases[] = {
        {"all-pets form", PreBattleAllBody(), "000000000000000400000000"},
        {"follow-up", BattleFollowUpBody(), "000000000000000400000000"},
        {"turn", TurnMessageBody(), "000000000000000400000000"},
        {"per-pet 1", PreBattlePerPetBody(1), "000000000000000C000000060102000000000001"},
        {"per-pet 2", PreBattlePerPetBody(2), "000000000000000C000000060202000000000001"},
        {"per-pet 3", PreBattlePerPetBody(3), "000000000000000C000000060302000000000001"},
        {"per-pet 4", PreBattlePerPetBody(4), "000000000000000C000000060402000000000001"},
        {"battle 00F0", BattleRequestBody(0x00F0), "000000000000000901000000F000000000"},
        {"battle 000D", BattleRequestBody(0x000D), "0000000000000009010000000D00000000"},
        {"skill 012E", BattleActionBody(0x01, 0x02, 0x012E), "000000000000000601020000012E"},
        {"bring in 2", BattleActionBody(0x02, 0x01, 0x0002), "0000000000000006020100000002"},
        {"skill 01F1", BattleActionBody(0x01, 0x01, 0x01F1), "00000000000000060101000001F1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.body, c.expected) << c.message;
}

// Accepts exactly four hex digits in either case. 12E and 0012E have the wrong length; -001 has
// the right length but its sign is no digit, and 01G2 must not be read as the number before the G.
TEST(BattleMessages, FourDigitCodes) {
    const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
        {"012E", 0x012E},       {"00f0", 0x00F0},       {"FFFF", 0xFFFF},
        {"", std::nullopt},     {"12E", std::nullopt},  {"0012E", std::nullopt},
        {"01G2", std::nullopt}, {"-001", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FourDigitCode(text), expected) << text;
}

using PreBattleRequest = BattleOnSimulator;

// With the VIP flag set, the count of 4 makes no difference: one all-pets message leaves, so the
// record holds two frames, that one and the marker.
TEST_F(PreBattleRequest, VipSendsTheAllPetsFormOnce) {
    StartLoggedIn();
    ctx.automation.vip.store(1);
    EXPECT_TRUE(SendPreBattleRequest(ctx, 4));
    SendTurnMessage(ctx); // a marker: nothing else came before it
    ASSERT_TRUE(WaitForFrames(kBattleTurn, 1));
    const auto frames = BattleFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].command, kPreBattleAll);
    EXPECT_EQ(Body(frames[0]), "000000000000000400000000");
}

TEST_F(PreBattleRequest, PerPetFormsOneHundredMillisecondsApartAndNoPauseAfterTheLast) {
    StartLoggedIn();
    SetTimeScale(1.0); // a missing or extra 100 ms must stand out from the machine's jitter
    for (int pets : {4, 1}) {
        // Each pass counts its own frames from zero; otherwise the four of the first pass would
        // satisfy the wait of the second.
        simulator->ClearRecord();
        // From a worker, as the loops send it.
        std::chrono::nanoseconds took{};
        std::thread worker([&] {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(SendPreBattleRequest(ctx, pets));
            took = std::chrono::steady_clock::now() - start;
        });
        ASSERT_TRUE(WaitForFrames(kPreBattlePerPet, static_cast<std::size_t>(pets), 5000));
        worker.join();
        // Returns right after the last message: its only pauses are those between two messages.
        EXPECT_GE(took, ScaledDuration(100) * (pets - 1));
        // For 4 pets the range is 300 to 380 ms and for 1 pet 0 to 80 ms. The 80 ms allowance is
        // below one pause, so a pause after the last message would break the bound.
        EXPECT_LT(took, ScaledDuration(100) * (pets - 1) + std::chrono::milliseconds(80));
        SendTurnMessage(ctx);
        ASSERT_TRUE(WaitForFrames(kBattleTurn, 1));
        const auto frames = BattleFrames();
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(pets) + 1);
        for (int i = 0; i < pets; ++i) {
            EXPECT_EQ(frames[i].command, kPreBattlePerPet);
            EXPECT_EQ(Body(frames[i]), PreBattlePerPetBody(i + 1));
            if (i > 0)
                EXPECT_PAUSE(Gap(frames[i - 1], frames[i]), 100);
        }
    }
}

} // namespace
