// The zone side, driven with a plain socket: battles and the overuse notice.

#include "zone_side_fixture.h"

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// One whole battle as the wild battle loop sends it.
void FightOneBattle(ZoneSocket& zone, int skillActions) {
    // Sends the opening packets, then an action and a turn for each skill action. It does not wait
    // for answers: the short pauses only keep the packets apart, so callers must wait for the
    // outcome themselves.
    zone.Send(Request(kPreBattlePerPet, "000000060102000000000001"));
    QTest::qWait(10);
    zone.Send(Request(kBattleRequest, "01000000F000000000"));
    QTest::qWait(10);
    zone.Send(Request(kBattleFollowUp, "00000000"));
    for (int i = 0; i < skillActions; ++i) {
        QTest::qWait(10);
        zone.Send(Request(kBattleAction, "01020000012E"));
        QTest::qWait(10);
        zone.Send(Request(kTurn, "00000000"));
    }
}

TEST(ZoneSide, AWholeBattleEndsWithBattleOverAndExperience) {
    Simulator sim({.skillActionsPerBattle = 3, .experiencePerBattle = 150});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    const Pet before = sim.WorldState().bag.front();

    // One action fewer than the three the options ask for, so the battle is left open on purpose.
    FightOneBattle(session.zone, 2);
    QTest::qWait(150);
    EXPECT_EQ(session.zone.WaitForChunk(kBattleOver, 100), -1); // two skill actions: not over yet
    session.zone.Send(Request(kBattleAction, "01020000012E"));
    const int over = session.zone.WaitForChunk(kBattleOver);
    ASSERT_GE(over, 0);
    EXPECT_EQ(sim.BattlesEnded(), 1);
    // Every answer came in a write of its own.
    for (const QByteArray& chunk : session.zone.Chunks()) {
        // Bytes 16 to 19 hold the payload length. Header plus payload must equal the chunk, so two
        // frames in one chunk would fail here.
        EXPECT_EQ(static_cast<qsizetype>(ReadU32(chunk, 16)) + kHeaderSize, chunk.size());
    }
    const Pet after = sim.WorldState().bag.front();
    EXPECT_EQ(after.species, before.species);
    // The exact sum is only required if the level stayed the same; after a level-up the experience
    // need not be the old value plus 150.
    EXPECT_TRUE(after.level > before.level || after.experience == before.experience + 150);

    // The client then asks for the bag, which shows the new experience.
    session.zone.Send(Request(kPetBagList, "00000000"));
    const QByteArray list = session.zone.Chunk(session.zone.WaitForChunk(kPetBagList));
    // Character 111 is byte 55, where the four-byte experience starts; the level is the single
    // byte before it.
    EXPECT_EQ(static_cast<std::uint32_t>(Decimal(Chars(list, 59 + 52, 8))), after.experience);
    EXPECT_EQ(Decimal(Chars(list, 59 + 50, 2)), after.level);
}

TEST(ZoneSide, ActionsOutsideABattleEndNothing) {
    Simulator sim({.skillActionsPerBattle = 1});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    // One action would be enough to end a battle with these options, so silence means that none
    // was running.
    session.zone.Send(Request(kBattleAction, "01020000012E"));
    EXPECT_EQ(session.zone.WaitForChunk(kBattleOver, 300), -1);
    EXPECT_EQ(sim.BattlesEnded(), 0);
}

TEST(ZoneSide, OveruseNoticeAfterTooManyBattles) {
    Simulator sim({.overuseBattles = 2, .overuseWindowSeconds = 60, .skillActionsPerBattle = 1});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    FightOneBattle(session.zone, 1);
    ASSERT_TRUE(sim.WaitForWriteCount(kBattleOver, 1, 5000));
    FightOneBattle(session.zone, 1);
    ASSERT_TRUE(sim.WaitForWriteCount(kBattleOver, 2, 5000));
    // Both battles began with the same command, so the search starts after the chunks already
    // received and cannot take an old answer for the notice.
    const int before = session.zone.ChunkCount();
    session.zone.Send(Request(kBattleRequest, "01000000F000000000"));
    const int notice = session.zone.WaitForChunk(kBattleRequest, 5000, before);
    ASSERT_GE(notice, 0);
    EXPECT_TRUE(session.zone.Chunk(notice).toHex().toUpper().contains(
        "B9FDD3DAC6B5B7B1A3ACD0A1B3E8CEEFC3C7D2B2BBE1C0DBB5C4C5B6A3A1"));
    // No battle began: a skill action ends nothing.
    session.zone.Send(Request(kBattleAction, "01020000012E"));
    // Leaves time for a wrongly started battle to end before the count is compared.
    QTest::qWait(200);
    EXPECT_EQ(sim.BattlesEnded(), 2);
}

} // namespace
