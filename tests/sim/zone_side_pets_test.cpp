// The zone side, driven with a plain socket: the pet bag, the warehouse, pet actions and credit
// cycles.

#include "zone_side_fixture.h"

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// Walks the reply with a cursor and compares each entry with the simulator's own world, read after
// the reply is in. Chars takes 1-based positions in the packet's hex text, two characters per
// byte, so the pet count at 58 is the low half of a byte and the first entry starts at 59, on a
// byte boundary.
TEST(ZoneSide, PetBagListHasTheLayoutTheClientReads) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kPetBagList, "00000000"));
    const QByteArray list = session.zone.Chunk(session.zone.WaitForChunk(kPetBagList));
    const World world = sim.WorldState();
    ASSERT_EQ(world.bag.size(), 6u);
    EXPECT_EQ(Chars(list, 58, 1), "6");
    EXPECT_FALSE(list.toHex().toUpper().contains("1CC7EBC7F3CAA7B0DCA3A1"));
    int e = 59;
    for (const Pet& pet : world.bag) {
        EXPECT_EQ(Decimal(Chars(list, e + 46, 4)), pet.species);
        EXPECT_EQ(Decimal(Chars(list, e + 50, 2)), pet.level);
        EXPECT_EQ(static_cast<std::uint32_t>(Decimal(Chars(list, e + 52, 8))), pet.experience);
        EXPECT_EQ(Chars(list, e + 63, 1), pet.gender == 1 ? "1" : "2");
        EXPECT_EQ(Decimal(Chars(list, e + 112, 4)), pet.statA);
        EXPECT_EQ(Decimal(Chars(list, e + 88, 4)), pet.statB);
        const int k = Chars(list, e + 143, 1).toInt();
        EXPECT_EQ(k, static_cast<int>(pet.skills.size()));
        // Four slots of 8 characters are read whatever the count is. An entry with two skills ends
        // just behind 32 characters, at e + 176. One with fewer ends at e + 168, so if such a pet
        // comes last, the size check needs 8 more characters behind its entry.
        const QByteArray skills = Chars(list, e + 144, 32);
        ASSERT_EQ(skills.size(), 32);
        for (int j = 1; j <= k; ++j) {
            EXPECT_EQ(Decimal(skills.mid(8 * j - 8, 4)),
                      pet.skills[static_cast<std::size_t>(j - 1)].code);
            EXPECT_EQ(Decimal(skills.mid(8 * j - 4, 2)),
                      pet.skills[static_cast<std::size_t>(j - 1)].pp);
        }
        // An entry takes 168 characters with no skill or one, and 8 more for each further skill:
        // 184 with three. A wrong step here misreads the entries that follow.
        e += 168 + (k >= 2 ? 8 * (k - 1) : 0);
    }
}

// 120 entries of 14 bytes behind 34 leading bytes make 1714, sent as 1440 and then 274. The cut
// ignores entry borders: 100 entries fit whole, and the 101st has 6 bytes in the first write and 8
// in the second, so entries can be read only from the joined text.
TEST(ZoneSide, LongWarehouseListComesInTwoWrites) {
    Simulator sim({.warehousePets = 120});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kWarehouseList, "00000000"));
    const int first = session.zone.WaitForChunk(kWarehouseList);
    ASSERT_GE(first, 0);
    // The second write starts in the middle of an entry and has no command to search for, so the
    // test waits for the chunk count to pass first + 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > first + 1; }, 5000));
    const QByteArray head = session.zone.Chunk(first);
    const QByteArray tail = session.zone.Chunk(first + 1);
    // The dispatcher holds a chunk of 2880 characters or more and joins the next one to it.
    EXPECT_EQ(head.size(), 1440);
    EXPECT_EQ(head.size() + tail.size(), 34 + 14 * 120);
    const QByteArray joined = head + tail;
    EXPECT_EQ(Decimal(Chars(joined, 65, 4)), 120);
    const World world = sim.WorldState();
    for (int i = 1; i <= 120; ++i) {
        const QByteArray entry = Chars(joined, 69 + 28 * (i - 1), 28);
        const Pet& pet = world.warehouse[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(Decimal(entry.left(8)), pet.species);
        EXPECT_EQ(Decimal(entry.mid(24, 2)), pet.level);
        EXPECT_EQ(entry.mid(8, 8),
                  QByteArray::number(pet.id1, 16).toUpper().rightJustified(8, '0'));
        EXPECT_FALSE(entry.contains("95270000000B0512"));
    }
    // The record shows the two writes as well.
    const auto writes = sim.Writes();
    auto it = std::find_if(writes.begin(), writes.end(),
                           [](const ZoneWrite& w) { return w.command == kWarehouseList; });
    ASSERT_NE(it, writes.end());
    ASSERT_NE(it + 1, writes.end());
    EXPECT_EQ(it->bytes.size(), 1440);
    // The continuation is recorded under command 0, so a search of the record for kWarehouseList
    // stops at the head alone.
    EXPECT_EQ((it + 1)->command, 0u);
    EXPECT_GT((it + 1)->sent, it->sent);
}

// Three pets give 34 + 42 = 76 bytes, far below the 1440 at which the long list is cut.
TEST(ZoneSide, ShortWarehouseListComesInOneWrite) {
    Simulator sim({.warehousePets = 3});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kWarehouseList, "00000000"));
    const QByteArray list = session.zone.Chunk(session.zone.WaitForChunk(kWarehouseList));
    EXPECT_EQ(list.size(), 34 + 14 * 3);
    EXPECT_EQ(Decimal(Chars(list, 65, 4)), 3);
}

TEST(ZoneSide, StoredPetDetailsAndSkillCandidates) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    const World world = sim.WorldState();
    const Pet& stored = world.warehouse[1]; // 989 with three skills
    // Species and id1 together name a stored pet, here behind four leading bytes. The take-along
    // and release requests use the same pair behind two.
    QByteArray payload = Hex("00010000");
    PutU16(payload, stored.species);
    PutU32(payload, stored.id1);
    session.zone.Send(BuildFrame(kStoredPetDetails, kAccount, payload));
    const QByteArray details = session.zone.Chunk(session.zone.WaitForChunk(kStoredPetDetails));
    EXPECT_EQ(Decimal(Chars(details, 61, 4)), stored.species);
    EXPECT_EQ(Chars(details, 78, 1), stored.gender == 1 ? "1" : "2");
    EXPECT_EQ(Chars(details, 158, 1).toInt(), static_cast<int>(stored.skills.size()));
    EXPECT_EQ(Decimal(Chars(details, 159, 4)), stored.skills[0].code);
    EXPECT_EQ(Decimal(Chars(details, 163, 2)), stored.skills[0].pp);

    const Pet& first = world.bag[0];
    QByteArray request = Hex("0000");
    PutU16(request, first.species);
    PutU8(request, 1);
    session.zone.Send(BuildFrame(kSkillCandidates, kAccount, request));
    const QByteArray candidates = session.zone.Chunk(session.zone.WaitForChunk(kSkillCandidates));
    const int count = Decimal(Chars(candidates, 65, 2));
    // The difference holds only if each skill of the first pet is also in skillCandidates and is
    // left out of the answer once. The loop then checks that none of them slipped in.
    EXPECT_EQ(count, static_cast<int>(world.skillCandidates.size() - first.skills.size()));
    for (int i = 1; i <= count; ++i) {
        const int code = Decimal(Chars(candidates, 59 + 8 * i, 4));
        EXPECT_TRUE(std::none_of(first.skills.begin(), first.skills.end(),
                                 [&](const PetSkill& s) { return s.code == code; }));
    }
}

TEST(ZoneSide, PetActionsChangeTheWorld) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    const World start = sim.WorldState();
    // Waits until the answer has been written, so the action must be applied to the world before
    // its answer goes out. ASSERT_TRUE returns from the lambda alone: a timeout marks the test as
    // failed, but the lines after the call still run.
    auto settle = [&](std::uint32_t command, std::size_t count) {
        ASSERT_TRUE(sim.WaitForWriteCount(command, count, 5000));
    };

    session.zone.Send(Request(kMakeFirst, "0301")); // slot 3 first
    settle(kMakeFirst, 1);
    // Slots 1 and 3 change places. Had the pets in between moved up instead, bag[2] would hold the
    // pet that was in slot 2.
    EXPECT_EQ(sim.WorldState().bag[0].species, start.bag[2].species);
    EXPECT_EQ(sim.WorldState().bag[2].species, start.bag[0].species);

    session.zone.Send(Request(kStorePet, "06")); // slot 6 into the warehouse
    settle(kStorePet, 1);
    World now = sim.WorldState();
    EXPECT_EQ(now.bag.size(), 5u);
    EXPECT_EQ(now.warehouse.size(), start.warehouse.size() + 1);
    EXPECT_EQ(now.warehouse.front().species, start.bag[5].species);

    // A copy, because now is overwritten below while the id is still needed. Index 3 counts the
    // pet just stored at the front.
    const Pet taken = now.warehouse[3];
    QByteArray take = Hex("0000");
    PutU16(take, taken.species);
    PutU32(take, taken.id1);
    session.zone.Send(BuildFrame(kBeforeTakeAlong, kAccount, Hex("00000000")));
    session.zone.Send(BuildFrame(kTakeAlong, kAccount, take + Hex("00")));
    settle(kTakeAlong, 1);
    now = sim.WorldState();
    EXPECT_EQ(now.bag.size(), 6u);
    EXPECT_EQ(now.bag.back().id1, taken.id1);
    EXPECT_EQ(now.warehouse.size(), start.warehouse.size());

    const Pet released = now.warehouse[5];
    QByteArray release = Hex("0000");
    PutU16(release, released.species);
    PutU32(release, released.id1);
    session.zone.Send(BuildFrame(kReleasePet, kAccount, release));
    settle(kReleasePet, 1);
    now = sim.WorldState();
    // One pet was stored, one taken and one released, which leaves one fewer than at the start.
    EXPECT_EQ(now.warehouse.size(), start.warehouse.size() - 1);
    EXPECT_TRUE(std::none_of(now.warehouse.begin(), now.warehouse.end(),
                             [&](const Pet& p) { return p.id1 == released.id1; }));

    QByteArray replace = Hex("0000");
    PutU16(replace, now.bag[1].species);
    PutU8(replace, 2); // slot
    PutU8(replace, 1); // position
    PutU16(replace, 0x04A1);
    session.zone.Send(BuildFrame(kReplaceSkill, kAccount, replace));
    settle(kReplaceSkill, 1);
    EXPECT_EQ(sim.WorldState().bag[1].skills[0].code, 0x04A1);
}

TEST(ZoneSide, CreditCycleMessagesOpenAndCloseACycle) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kCreditStart, "00000806")); // game 2054
    // The award request travels on a different connection, so sending order alone does not put it
    // behind the cycle start. The written answer shows that the zone side has handled the start.
    ASSERT_TRUE(sim.WaitForWriteCount(kCreditStart, 1, 5000));
    const QByteArray tail = "&angel_uin=123456&angel_key=" + session.key;
    HttpResult award =
        Get(sim.WebPort(), "/cgi-bin/hurdle_game_award?id=2054&score=10000&type=2" + tail);
    EXPECT_TRUE(award.body.contains("<![CDATA[" + QStringLiteral("成功获得奖励").toUtf8() + "]]>"));
    // One award per cycle.
    award = Get(sim.WebPort(), "/cgi-bin/hurdle_game_award?id=2054&score=10000&type=2" + tail);
    EXPECT_FALSE(award.body.contains(QStringLiteral("成功获得奖励").toUtf8()));
    session.zone.Send(BuildFrame(kCreditEnd, kAccount, Hex("0801"), 0x71));
    ASSERT_TRUE(sim.WaitForWriteCount(kCreditEnd, 1, 5000));
    session.zone.Send(Request(kCreditStart, "00000806"));
    // The count runs over the whole session, so the second start is answered when it reaches 2;
    // waiting for 1 would return at once.
    ASSERT_TRUE(sim.WaitForWriteCount(kCreditStart, 2, 5000));
    award = Get(sim.WebPort(), "/cgi-bin/hurdle_game_award?id=2054&score=10000&type=2" + tail);
    EXPECT_TRUE(award.body.contains(QStringLiteral("成功获得奖励").toUtf8()));
}

} // namespace
