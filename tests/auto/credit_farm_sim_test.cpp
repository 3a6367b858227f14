// Credit farming against the game simulator on the fast clock: what reaches the zone server and
// the game site, cycle after cycle, and what the totals and the progress show.

#include "credit_farm_fixture.h"

using namespace xy;
using namespace xy::test;

namespace {

TEST_F(CreditFarmOnSimulator, CyclesAnnounceWaitClaimAndCloseAndASecondRunKeepsTheTotals) {
    LogIn();
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(WaitForAwards(2));
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleEnd, 2, kWait));
    StopAndWait();

    // Every cycle: the start message with the game id, 38 rounds, the award, the end message.
    const auto starts = simulator->FramesWithCommand(kCycleStart);
    ASSERT_GE(starts.size(), 2u);
    for (const auto& frame : starts) {
        EXPECT_EQ(frame.sessionPrefix, 0x0001E240u);
        EXPECT_EQ(frame.leadWord, 0u);
        EXPECT_EQ(frame.payloadLength, 4u);
        EXPECT_EQ(frame.payload, QByteArray::fromHex("000007E1"));
    }
    const auto ends = simulator->FramesWithCommand(kCycleEnd);
    for (const auto& frame : ends) {
        EXPECT_EQ(frame.leadWord, 0x71u);
        EXPECT_EQ(frame.payload, QByteArray::fromHex("0801"));
    }
    std::vector<sim::WebRequest> awards;
    for (const auto& request : simulator->WebRequests())
        if (request.path == kAwardPath)
            awards.push_back(request);
    const int awardCalls = static_cast<int>(awards.size());
    for (const auto& request : awards) {
        // Compared, never printed: the query carries the login key.
        const QByteArray expected = "/cgi-bin/hurdle_game_award?id=2017&score=10000&type=2"
                                    "&angel_uin=123456&angel_key=" +
                                    simulator->LastLoginKey();
        EXPECT_TRUE(request.target == expected);
        EXPECT_EQ(request.method, "GET");
    }
    // Start message, award, end message: the 38 rounds between the first two are counted below.
    EXPECT_GT(awards.front().received, starts[0].received);
    EXPECT_GT(ends[0].received, awards.front().received);

    const std::vector<int> seen = Rounds();
    ASSERT_GE(seen.size(), 76u);
    for (int i = 0; i < 76; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i % 38 + 1) << "round " << i;

    // The simulator gives 50 money, 2 credits and 3 stamina for 2017.
    const CreditTotals afterFirstRun = farm->Totals();
    EXPECT_EQ(afterFirstRun.money, 50 * awardCalls);
    EXPECT_EQ(afterFirstRun.credits, 2 * awardCalls);
    EXPECT_EQ(afterFirstRun.stamina, 3 * awardCalls);
    EXPECT_EQ(afterFirstRun.intellect, 0);
    EXPECT_EQ(afterFirstRun.charm, 0);
    EXPECT_EQ(lastShown.money, afterFirstRun.money);

    // A second run, of another project, adds to the same totals.
    farm->Start("2054");
    ASSERT_TRUE(WaitForAwards(awardCalls + 1));
    ASSERT_TRUE(simulator->WaitUntil([&] { return farm->Totals().intellect == 3; }, kWait));
    const CreditTotals afterSecondRun = farm->Totals();
    EXPECT_EQ(afterSecondRun.money, afterFirstRun.money + 50);
    EXPECT_EQ(afterSecondRun.credits, afterFirstRun.credits + 2);
    EXPECT_EQ(afterSecondRun.stamina, afterFirstRun.stamina);
    EXPECT_FALSE(loginLost);
}

TEST_F(CreditFarmOnSimulator, AnAwardOfFiftyMoneyAndThreeCreditsAddsExactlyThat) {
    LogIn();
    simulator->SetWebHook([](const sim::WebRequest& request) -> std::optional<sim::WebAnswer> {
        if (request.path != kAwardPath)
            return std::nullopt;
        sim::WebAnswer answer;
        answer.body = QStringLiteral("<result><msg><![CDATA[成功获得奖励]]></msg><money>50</money>"
                                     "<power>0</power><exp>3</exp><intellect>0</intellect>"
                                     "<charm>0</charm></result>")
                          .toUtf8();
        return answer;
    });
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(simulator->WaitUntil([&] { return farm->Totals().money != 0; }, kWait));
    farm->Stop();
    const CreditTotals totals = farm->Totals();
    EXPECT_EQ(totals.money, 50);
    EXPECT_EQ(totals.credits, 3);
    EXPECT_EQ(totals.stamina, 0);
    EXPECT_EQ(totals.intellect, 0);
    EXPECT_EQ(totals.charm, 0);
    EXPECT_EQ(simulator->WebCallCount(kLoginPath), 0); // success: no renewed login
}

TEST_F(CreditFarmOnSimulator, AStopTenRoundsIntoACycleEndsItAtTheNextCheckAndClaimsNothing) {
    LogIn();
    StartFarm();
    farm->Start("2058");
    ASSERT_TRUE(WaitForRound(10));
    farm->Stop();
    ASSERT_TRUE(WaitForStopLine());

    // Stopped at the next one-second check at the latest.
    EXPECT_LE(LastRound(), 11);
    ASSERT_TRUE(simulator->WaitUntil([&] { return farm->Workers() == 0; }, kWait));
    QTest::qWait(100); // ten more rounds on this clock: nothing more may come
    EXPECT_LE(LastRound(), 11);
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 0);
    EXPECT_TRUE(simulator->FramesWithCommand(kCycleEnd).empty());
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart).size(), 1u);
    EXPECT_EQ(farm->Totals().money, 0);
    EXPECT_EQ(totalsShown, 0);
    EXPECT_EQ(LogContent(), GBK("·登录成功\r\n\r\n·刷学分停止\r\n\r\n"));
}

TEST_F(CreditFarmOnSimulator, AFailedAwardRenewsTheZoneLoginAndTheNextPacketsCarryItsPrefix) {
    LogIn();
    // The renewed login names another account, so that its prefix can be told apart on the wire.
    simulator->SetWebHook([](const sim::WebRequest& request) -> std::optional<sim::WebAnswer> {
        if (request.path != kLoginPath)
            return std::nullopt;
        sim::WebAnswer answer;
        answer.body = "result=0&angel_uin=654321&angel_key=RENEWED&skey=@x";
        return answer;
    });
    simulator->FailNextAward();
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleStart, 2, kWait));
    farm->Stop();
    ASSERT_TRUE(WaitForStopLine());

    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 1);
    EXPECT_EQ(simulator->WebCallCount(kLoginPath), 1);
    const auto frames = simulator->Frames();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> credit; // command, prefix
    for (const auto& frame : frames)
        if (frame.command == kCycleStart || frame.command == kCycleEnd)
            credit.emplace_back(frame.command, frame.sessionPrefix);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{
        {kCycleStart, 0x0001E240}, {kCycleEnd, 0x0009FBF1}, {kCycleStart, 0x0009FBF1}};
    EXPECT_EQ(credit, expected);
    const LoginValues renewed = ctx.session.Values();
    EXPECT_EQ(renewed.accountNumber, "654321");
    EXPECT_EQ(renewed.sessionPrefix, "0009FBF1");
    EXPECT_EQ(renewed.loginKey, BytesToHex("RENEWED"));
    // The failed answer gave nothing.
    EXPECT_EQ(farm->Totals().money, 0);
    EXPECT_EQ(totalsShown, 1);
    EXPECT_FALSE(loginLost);
}

TEST_F(CreditFarmOnSimulator, ARenewedLoginWithoutAKeyEndsFarming) {
    LogIn();
    simulator->SetWebHook([](const sim::WebRequest& request) -> std::optional<sim::WebAnswer> {
        if (request.path != kLoginPath)
            return std::nullopt;
        return sim::WebAnswer{}; // an empty answer
    });
    simulator->FailNextAward();
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(simulator->WaitUntil([&] { return loginLost.load(); }, kWait));
    EXPECT_FALSE(farm->Running());
    EXPECT_TRUE(simulator->WaitUntil([&] { return farm->Workers() == 0; }, kWait));
    EXPECT_TRUE(simulator->FramesWithCommand(kCycleEnd).empty());
}

TEST_F(CreditFarmOnSimulator, AStopAndAStartWithinASecondKeepOneCycleWorker) {
    LogIn();
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(WaitForRound(3));
    farm->Stop();
    farm->Start("2017");
    EXPECT_EQ(farm->Workers(), 1);
    ASSERT_TRUE(WaitForAwards(1));
    ASSERT_TRUE(simulator->WaitForFrameCount(kCycleEnd, 1, kWait));
    EXPECT_EQ(farm->Workers(), 1);
    StopAndWait();

    // One worker: the rounds count up without a second sequence woven in; the cycle in progress
    // was given up for a fresh one, so its round count starts again at 1.
    const std::vector<int> seen = Rounds();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 1);
    int restarts = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        if (seen[i] == 1)
            ++restarts;
        else
            EXPECT_EQ(seen[i], seen[i - 1] + 1) << "at " << i;
    }
    EXPECT_GE(restarts, 1);
    // The given-up cycle claimed nothing: one award for the cycle that ran to its end.
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 1);
    EXPECT_EQ(farm->Totals().money, 50);
    const Text stopLine = GBK("刷学分停止");
    const Text content = LogContent();
    EXPECT_EQ(content.find(stopLine), content.rfind(stopLine)) << "one stop line only";
}

TEST_F(CreditFarmOnSimulator, EndingTheProgramMidCycleSendsAndClaimsNothingMore) {
    LogIn();
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(WaitForRound(5));
    farm.reset();
    test::Pump(ScaledMs(45 * 1000)); // longer than the rest of the cycle
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 0);
    EXPECT_TRUE(simulator->FramesWithCommand(kCycleEnd).empty());
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart).size(), 1u);
    EXPECT_LE(LastRound(), 6);
}

} // namespace

namespace {

// A cycle that a lost connection cuts claims nothing and sends nothing more; once the client is
// back, a fresh cycle starts.
TEST_F(CreditFarmOnSimulator, ACycleCutByALostConnectionIsAbandonedAndAFreshOneFollows) {
    LogIn();
    StartFarm();
    farm->Start("2017");
    ASSERT_TRUE(WaitForRound(5));
    ctx.automation.connectionDown.store(1);
    QTest::qWait(ScaledMs(60000));
    EXPECT_EQ(simulator->FramesWithCommand(kCycleEnd).size(), 0u);
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 0);
    EXPECT_EQ(simulator->FramesWithCommand(kCycleStart).size(), 1u);

    ctx.automation.connectionDown.store(0);
    ASSERT_TRUE(simulator->WaitUntil(
        [&] { return simulator->FramesWithCommand(kCycleStart).size() == 2; }, kWait));
    ASSERT_TRUE(simulator->WaitUntil(
        [&] { return simulator->FramesWithCommand(kCycleEnd).size() == 1; }, kWait));
    EXPECT_EQ(simulator->WebCallCount(kAwardPath), 1);
    StopAndWait();
}

// Stopped while the connection is down, both during a cut cycle and before any cycle could start:
// farming ends with one stop line and nothing is sent.
TEST_F(CreditFarmOnSimulator, AStopWhileTheConnectionIsDownEndsWithTheStopLine) {
    const auto stopLines = [&] {
        const Text content = LogContent();
        const Text line = GBK("刷学分停止");
        int count = 0;
        for (auto at = content.find(line); at != Text::npos; at = content.find(line, at + 1))
            ++count;
        return count;
    };
    LogIn();
    StartFarm();
    for (const bool midCycle : {true, false}) {
        SCOPED_TRACE(midCycle ? "during a cut cycle" : "before a cycle");
        simulator->ClearRecord();
        const int linesBefore = stopLines();
        if (midCycle) {
            farm->Start("2017");
            ASSERT_TRUE(WaitForRound(5));
            ctx.automation.connectionDown.store(1);
        } else {
            ctx.automation.connectionDown.store(1);
            farm->Start("2017");
        }
        farm->Stop();
        ASSERT_TRUE(simulator->WaitUntil([&] { return stopLines() == linesBefore + 1; }, kWait));
        ASSERT_TRUE(simulator->WaitUntil([&] { return farm->Workers() == 0; }, kWait));
        test::Pump(ScaledMs(3000)); // no second line follows
        EXPECT_EQ(stopLines(), linesBefore + 1);
        EXPECT_EQ(simulator->FramesWithCommand(kCycleStart).size(), midCycle ? 1u : 0u);
        EXPECT_TRUE(simulator->FramesWithCommand(kCycleEnd).empty());
        EXPECT_EQ(simulator->WebCallCount(kAwardPath), 0);
        ctx.automation.connectionDown.store(0);
    }
}

} // namespace
