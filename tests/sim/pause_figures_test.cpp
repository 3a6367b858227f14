// The figures of how late the clients' battle pauses ended: from known time stamps exactly, and
// from a fake client on two accounts that sends battle messages at known gaps.

#include "sim/pause_figures.h"
#include "sim_test_support.h"

#include <QTemporaryDir>

using namespace xy::sim;
using namespace xy::sim::test;
using namespace std::chrono_literals;

namespace {

TEST(PauseFigures, LatenessPerPauseAndSummaryPerAccount) {
    PauseFigures figures;
    const Clock::time_point t0{};
    // Connection 1 (account 100001): 1255 ms after a battle request, 100 ms after a turn.
    figures.Frame(1, 100001, kPreBattleAll, t0);
    figures.Frame(1, 100001, kBattleRequest, t0 + 1260ms); // 5 ms late
    figures.Frame(1, 100001, kPetBagList, t0 + 1300ms);    // no battle message: not counted
    figures.Frame(1, 100001, kTurn, t0 + 2515ms);          // on time
    figures.Frame(1, 100001, kBattleAction, t0 + 2622ms);  // 7 ms late
    figures.BattleEnded(100001, t0 + 2500ms);
    // Connection 2 (account 100002), messages in between the first connection's.
    figures.Frame(2, 100002, kTurn, t0 + 1000ms);
    figures.Frame(2, 100002, kTurn, t0 + 1103ms); // 3 ms late
    // A new connection of the first account starts afresh: no pause across connections.
    figures.Frame(3, 100001, kTurn, t0 + 9000ms);

    EXPECT_EQ(figures.Table({100001, 100002, 100003}, t0 + 10s),
              QByteArray("account lateness_ms\n"
                         "100001 5.000\n"
                         "100001 0.000\n"
                         "100001 7.000\n"
                         "100002 3.000\n"
                         "account battles pauses median_ms p99_ms worst_ms least_ms "
                         "last_battle_age_s\n"
                         "100001 1 3 5.000 7.000 7.000 0.000 7.5\n"
                         "100002 0 1 3.000 3.000 3.000 3.000 -\n"
                         "100003 0 0 - - - - -\n"
                         "all 1 4 5.000 7.000 7.000 0.000 -\n"));
}

// What --count-file tells: the accounts whose last battle message is recent enough.
TEST(PauseFigures, AccountsPlayingSinceATime) {
    PauseFigures figures;
    const Clock::time_point t0{};
    EXPECT_EQ(figures.AccountsPlaying(t0), 0);
    figures.Frame(1, 100001, kBattleRequest, t0 + 1s);
    figures.Frame(2, 100002, kPetBagList, t0 + 5s); // no battle message: not playing
    figures.Frame(3, 100003, kTurn, t0 + 2s);
    figures.Frame(3, 100003, kTurn, t0 + 6s);
    EXPECT_EQ(figures.AccountsPlaying(t0), 2);
    EXPECT_EQ(figures.AccountsPlaying(t0 + 2s), 1);
    EXPECT_EQ(figures.AccountsPlaying(t0 + 7s), 0);
}

// Served on the simulator's thread, and on threads of their own (--zone-threads), one account
// on each.
class PauseFiguresOnZoneThreads : public ::testing::TestWithParam<int> {};

TEST_P(PauseFiguresOnZoneThreads, FakeClientsOnTwoAccountsAtKnownGaps) {
    Simulator sim({.accounts = 2, .recordFrames = false, .zoneThreads = GetParam()});
    ASSERT_TRUE(sim.StartInThread());
    LoggedIn first;
    LogInAs(sim, first, QStringLiteral("100001"));
    ASSERT_TRUE(first.ok);
    LoggedIn second;
    LogInAs(sim, second, QStringLiteral("100002"));
    ASSERT_TRUE(second.ok);

    // Pauses of 100 ms (after a turn), each sent 40 ms late.
    auto send = [](ZoneSocket& zone, std::uint32_t prefix, std::uint32_t command) {
        zone.Send(BuildFrame(command, prefix, QByteArray(4, '\0')));
    };
    send(first.zone, 100001, kTurn);
    send(second.zone, 100002, kTurn);
    QTest::qWait(140);
    send(first.zone, 100001, kTurn);
    send(second.zone, 100002, kTurn);
    QTest::qWait(140);
    send(first.zone, 100001, kBattleFollowUp);
    ASSERT_TRUE(first.zone.WaitForChunk(kBattleFollowUp) >= 0);
    ASSERT_TRUE(second.zone.WaitForChunk(kTurn) >= 0);
    QTest::qWait(50);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figures.txt"));
    ASSERT_TRUE(sim.WritePauseFigures(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1 + 3 + 1 + 3);
    EXPECT_EQ(lines[0], "account lateness_ms");
    const QByteArray pauseAccounts[] = {"100001", "100001", "100002"};
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> fields = lines[1 + i].split(' ');
        ASSERT_EQ(fields.size(), 2);
        EXPECT_EQ(fields[0], pauseAccounts[i]);
        // Sent 40 ms after the pause's end; the test's own timers may add a little.
        EXPECT_GE(fields[1].toDouble(), 30.0) << lines[1 + i].constData();
        EXPECT_LT(fields[1].toDouble(), 40.0 + 150.0) << lines[1 + i].constData();
    }
    EXPECT_TRUE(lines[5].startsWith("100001 0 2 "));
    EXPECT_TRUE(lines[6].startsWith("100002 0 1 "));
    EXPECT_TRUE(lines[7].startsWith("all 0 3 "));
    EXPECT_EQ(lines[7].split(' ').size(), 8);
    // Only the figures were kept, not the frames.
    EXPECT_EQ(sim.FrameCount(), 0u);
    EXPECT_EQ(sim.AccountsPlaying(std::chrono::minutes(1)), 2);
}

INSTANTIATE_TEST_SUITE_P(ZoneThreads, PauseFiguresOnZoneThreads, ::testing::Values(1, 3));

} // namespace
