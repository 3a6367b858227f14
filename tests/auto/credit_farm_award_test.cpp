// Credit farming while the game site is slow to answer the award call: a stop then still claims
// the award and ends at the next cycle's first check, and the program's end does not wait for it.

#include "credit_farm_fixture.h"

#include <chrono>
#include <latch>

using namespace xy;
using namespace xy::test;

namespace {

// The game site holds every award call until the test lets it answer.
class CreditFarmWithSlowAward : public CreditFarmOnSimulator {
protected:
    void HoldAwards() {
        simulator->SetWebHook(
            [this](const sim::WebRequest& request) -> std::optional<sim::WebAnswer> {
                if (request.path == kAwardPath) {
                    awardsAsked.fetch_add(1);
                    answer->wait();
                }
                return std::nullopt;
            });
    }
    bool WaitForAwardAsked() {
        return simulator->WaitUntil([&] { return awardsAsked.load() == 1; }, kWait);
    }
    void TearDown() override {
        answer->count_down(); // the simulator's thread must not stay held
        CreditFarmOnSimulator::TearDown();
    }

    std::shared_ptr<std::latch> answer = std::make_shared<std::latch>(1);
    std::atomic<int> awardsAsked{0};
};

// A stop while the award is being claimed: the award counts, the cycle is closed, and the next
// cycle is announced and ends at its first check with the stop's line.
TEST_F(CreditFarmWithSlowAward, AStopDuringTheAwardEndsAtTheNextCyclesFirstCheck) {
    LogIn();
    HoldAwards();
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(WaitForAwardAsked());
    farm->Stop();
    answer->count_down();
    ASSERT_TRUE(WaitForStopLine());
    ASSERT_TRUE(simulator->WaitUntil([&] { return farm->Workers() == 0; }, kWait));

    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart).size(), 2u);
    EXPECT_EQ(simulator->FramesWithCommand(kCycleEnd).size(), 1u);
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 1);
    EXPECT_EQ(farm->Totals().money, 50);
    EXPECT_EQ(totalsShown, 1);
    EXPECT_EQ(LastRound(), 1);
    EXPECT_EQ(LogContent(), GBK("·登录成功\r\n\r\n·刷学分停止\r\n\r\n"));
    EXPECT_FALSE(farm->Running());
}

// The program ends while the award call waits for its answer: going away takes well under the
// call's time-out, and the answer that comes afterwards has no effect.
TEST_F(CreditFarmWithSlowAward, EndingTheProgramDoesNotWaitForTheAwardCall) {
    LogIn();
    HoldAwards();
    StartFarm(); // the award call's time-out: 10 s
    farm->Start("2017");
    ASSERT_TRUE(WaitForAwardAsked());
    const auto started = std::chrono::steady_clock::now();
    farm.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    answer->count_down();
    ASSERT_TRUE(
        simulator->WaitUntil([&] { return simulator->WebCallCount(kAwardPath) == 1; }, kWait));
    test::Pump(ScaledMs(45 * 1000)); // longer than a whole cycle
    EXPECT_TRUE(simulator->FramesWithCommand(kCycleEnd).empty());
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart).size(), 1u);
    EXPECT_EQ(totalsShown, 0);
    EXPECT_EQ(LogContent(), GBK("·登录成功\r\n\r\n"));
}

} // namespace
