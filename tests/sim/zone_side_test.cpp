// The zone side, driven with a plain socket: preface, login, lists, battles, notices, scripting.

#include "sim_test_support.h"

#include <QThread>

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// The session prefix of the frames sent here. Some payloads and the award query spell the same
// number out as 0001E240 or 123456, so a change has to reach those texts too.
constexpr std::uint32_t kAccount = 123456; // 0001E240

// fromHex skips characters that are not hex digits, so a mistyped literal gives shorter bytes and
// no error.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Follows one login from both ends: first what the simulator recorded of the preface and the login
// frame, then the reply as the client would read it. Nickname, VIP flag, title and map are set to
// chosen values so that each can be found again at its position in the reply.
TEST(ZoneSide, PrefaceAndLoginWithTheRightKeyGetTheLoginReply) {
    Simulator sim(
        {.nickname = QStringLiteral("测试小号"), .vip = true, .titleNumber = 7, .startMap = 72});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);

    EXPECT_EQ(sim.LastPreface(), QByteArray("tgw_l7_forward\r\nHost: zone46.sim.test:443\r\n\r\n"));
    const auto login = sim.WaitForFrame(kZoneLogin, 1000);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->sessionPrefix, kAccount);
    // The length field counts the payload without the header: 0x42 is 66, the size checked next.
    EXPECT_EQ(login->payloadLength, 0x42u);
    EXPECT_EQ(login->payload.size(), 66);
    EXPECT_TRUE(login->payload.startsWith(Hex("08BE")));

    // The fields as the client reads them from the packet text.
    const int index = session.zone.WaitForChunk(kZoneLogin);
    const QByteArray reply = session.zone.Chunk(index);
    // Keeps the one-character read at 244 inside the packet.
    EXPECT_GT(reply.toHex().size(), 244);
    EXPECT_EQ(Chars(reply, 244, 1), "1");       // VIP
    EXPECT_EQ(Decimal(Chars(reply, 53, 4)), 7); // title number
    EXPECT_EQ(Chars(reply, 57, 4), "0048");     // map code of 72
    // The name field is 28 characters, or 14 bytes, of GBK padded with zeros. The four characters
    // used here take 8 bytes, which leaves the zero that the cut below relies on; a name filling
    // all 14 bytes would have none.
    QByteArray name = QByteArray::fromHex(Chars(reply, 73, 28));
    name.truncate(name.indexOf('\0'));
    EXPECT_EQ(FromGbk(name), QStringLiteral("测试小号"));
    // The same three byte patterns mark the login notices tested further down, so an ordinary
    // reply must contain none of them.
    for (const char* notice :
         {"C4E3B5C4B5C7C2BCB4CECAFDCCABB9FDC6B5B7B1", "D2D1C2FA", "B7FECEF1C6F7B2BBB4E6D4DA"}) {
        EXPECT_FALSE(reply.toHex().toUpper().contains(notice));
    }
    // The wild monsters of the map follow in a write of their own.
    const int monsters = session.zone.WaitForChunk(kWildMonsters);
    // Fails for -1 as well as for a list that came before the login reply.
    ASSERT_GT(monsters, index);
    const QByteArray list = session.zone.Chunk(monsters);
    // The count is the single digit at 48. The monster codes stand at 53, 67 and 81, so an entry
    // is 14 characters or 7 bytes, and three of them behind 26 leading bytes make a packet of 47.
    EXPECT_EQ(Chars(list, 48, 1), "3");
    EXPECT_EQ(Chars(list, 53, 4), "00F0");
    EXPECT_EQ(Chars(list, 67, 4), "00EE");
    EXPECT_EQ(Chars(list, 81, 4), "00EF");
    EXPECT_TRUE(sim.Connections().front().loggedIn);
}

// A refusal is silent on the wire: the connection closes without a single byte sent back, and only
// the event log gives the reason.
TEST(ZoneSide, LoginWithAWrongKeyIsRefused) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const QByteArray cookie = SignIn(sim);
    QByteArray key = ZoneLoginKey(sim, cookie);
    // The key is indexed at 10 below, so its length has to be certain first.
    ASSERT_EQ(key.size(), 64);
    // The key's text is not known in advance. Choosing between two letters makes sure that the
    // character really changes while the length stays the same.
    key[10] = key[10] == 'A' ? 'B' : 'A';
    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(sim.ZonePort()));
    zone.Send(Preface());
    zone.Send(LoginPacket(kAccount, key));
    EXPECT_TRUE(zone.WaitForClose());
    EXPECT_EQ(zone.ChunkCount(), 0);
    EXPECT_TRUE(sim.EventLog().filter(QStringLiteral("wrong login key")).size() == 1);
    // The key text never reaches the event log.
    EXPECT_TRUE(sim.EventLog().filter(QString::fromLatin1(key)).isEmpty());
}

// Asking for a second key with the same cookie makes the first one useless. The failed try with
// the old key must not use up the new one, which logs in afterwards on a fresh connection.
TEST(ZoneSide, OnlyTheLastIssuedKeyLogsIn) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const QByteArray cookie = SignIn(sim);
    const QByteArray first = ZoneLoginKey(sim, cookie);
    const QByteArray second = ZoneLoginKey(sim, cookie);
    ASSERT_NE(first, second);
    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(sim.ZonePort()));
    // Preface and login go out in one write, so the simulator has to find the end of the preface
    // itself. The wrong-key test sends them separately.
    zone.Send(Preface() + LoginPacket(kAccount, first));
    EXPECT_TRUE(zone.WaitForClose());

    ZoneSocket again;
    ASSERT_TRUE(again.Connect(sim.ZonePort()));
    again.Send(Preface() + LoginPacket(kAccount, second));
    EXPECT_GE(again.WaitForChunk(kZoneLogin), 0);
}

// Each refused case needs its own socket, because the refusal closes the connection. All of them
// share one key, which stays valid through the failed tries: the last socket logs in with it.
TEST(ZoneSide, WrongSessionPrefixOrHostLineIsRefused) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const QByteArray key = ZoneLoginKey(sim, SignIn(sim));

    ZoneSocket otherAccount;
    ASSERT_TRUE(otherAccount.Connect(sim.ZonePort()));
    // The key is right and only the session prefix differs, so the key alone does not admit a
    // login.
    otherAccount.Send(Preface() + LoginPacket(654321, key));
    EXPECT_TRUE(otherAccount.WaitForClose());

    ZoneSocket wrongHost;
    ASSERT_TRUE(wrongHost.Connect(sim.ZonePort()));
    // No login follows, so the close can only come from the host line.
    wrongHost.Send(Preface(46, "other.test"));
    EXPECT_TRUE(wrongHost.WaitForClose());

    ZoneSocket noPreface;
    ASSERT_TRUE(noPreface.Connect(sim.ZonePort()));
    noPreface.Send(LoginPacket(kAccount, key));
    EXPECT_TRUE(noPreface.WaitForClose());

    // The zone port itself is accepted in the host line, as are the alternate zones.
    ZoneSocket ownPort;
    ASSERT_TRUE(ownPort.Connect(sim.ZonePort()));
    ownPort.Send(Preface(49, "sim.test", sim.ZonePort()) + LoginPacket(kAccount, key));
    EXPECT_GE(ownPort.WaitForChunk(kZoneLogin), 0);
}

TEST(ZoneSide, LoginNoticesCarryTheTextsThePartLooksFor) {
    struct Case {
        LoginNotice notice;
        const char* pattern;
    };
    for (const Case& c :
         {Case{LoginNotice::TooFrequent, "C4E3B5C4B5C7C2BCB4CECAFDCCABB9FDC6B5B7B1"},
          Case{LoginNotice::RoomFull, "D2D1C2FA"},
          Case{LoginNotice::ServerMissing, "B7FECEF1C6F7B2BBB4E6D4DA"}}) {
        // The notice is an option given at construction, so each case builds its own simulator.
        Simulator sim({.loginNotice = c.notice});
        ASSERT_TRUE(sim.Start());
        LoggedIn session;
        LogIn(sim, session);
        ASSERT_TRUE(session.ok);
        // A notice is still a login reply, so LogIn succeeds and the text is looked for in the
        // first chunk.
        EXPECT_TRUE(session.zone.Chunk(0).toHex().toUpper().contains(c.pattern)) << c.pattern;
        // After a notice the monster list that normally follows the login stays away. The short
        // limit matters because this wait runs to its end when the test passes.
        EXPECT_EQ(session.zone.WaitForChunk(kWildMonsters, 200), -1);
    }
}

TEST(ZoneSide, RoomFullOnlyOnTheMainZone) {
    Simulator sim({.loginNotice = LoginNotice::RoomFull});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    // Without the third argument the login goes to zone 46, where this option produces the notice.
    // On zone 49 the same option has no effect, and the monster list follows as usual.
    LogIn(sim, session, 49); // the third alternate zone text names zone 49
    ASSERT_TRUE(session.ok);
    EXPECT_FALSE(session.zone.Chunk(0).toHex().toUpper().contains("D2D1C2FA"));
    EXPECT_GE(session.zone.WaitForChunk(kWildMonsters), 0);
}

TEST(ZoneSide, PlayerDetailsAndOnlineTime) {
    Simulator sim({.onlineSecondsAtLogin = 3725});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(BuildFrame(kPlayerDetails, kAccount, Hex("0001E240"), 0x1C));
    const QByteArray details = session.zone.Chunk(session.zone.WaitForChunk(kPlayerDetails));
    // Position 154 is the second digit of a byte, so the seven characters leave out the leading
    // digit of the number.
    EXPECT_EQ(Decimal(Chars(details, 154, 7)), 128000);
    for (int k = 1; k <= 9; ++k) {
        // Nine values stand 8 characters apart, from 166 for k = 1 to 230 for k = 9. Each is a
        // different multiple of 101, so a shifted or swapped field shows up.
        EXPECT_EQ(Decimal(Chars(details, 158 + 8 * k, 7)), 101 * k) << k;
    }
    session.zone.Send(Request(kOnlineTime, ""));
    const QByteArray online = session.zone.Chunk(session.zone.WaitForChunk(kOnlineTime));
    // These 32 characters are bytes 12 to 27. They take in the length field at byte 16, which
    // reads 0x0A for a payload of ten bytes.
    EXPECT_EQ(Chars(online, 25, 32), "000000000000000A0000000000000000");
    EXPECT_EQ(online.toHex().toUpper().right(4), "0E8D"); // 3725 s: 1 小时 2 分
}

TEST(ZoneSide, SceneChangeNoticeAndSpellVariant) {
    Simulator sim({.startMap = 72});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);

    session.zone.Send(Request(kChangeScene, "00480012000000000001")); // 72 -> 18
    int index = session.zone.WaitForChunk(kChangeScene);
    QByteArray reply = session.zone.Chunk(index);
    // FF at 45 marks a refusal, as the second request below shows. An accepted change has another
    // value there and the new map code at 53.
    EXPECT_NE(Chars(reply, 45, 2), "FF");
    EXPECT_FALSE(reply.toHex().toUpper().contains("CAA9B7A8B3C9B9A6"));
    EXPECT_EQ(Chars(reply, 53, 4), "0012");
    // The search starts at the scene reply, because the list sent after the login is still among
    // the chunks and would be found first.
    const int monsters = session.zone.WaitForChunk(kWildMonsters, 5000, index);
    ASSERT_GT(monsters, index);
    EXPECT_EQ(Chars(session.zone.Chunk(monsters), 53, 4), "0001");
    EXPECT_EQ(sim.WorldState().map, 18);

    session.zone.Send(Request(kChangeScene, "001200BE000000000001")); // to 190 VIP广场: refused
    // Starting one past the last reply keeps that reply from being taken for the new one.
    index = session.zone.WaitForChunk(kChangeScene, 5000, index + 1);
    reply = session.zone.Chunk(index);
    EXPECT_EQ(Chars(reply, 45, 2), "FF");
    // In a refusal the place of the map code, character 53, holds a zero-terminated GBK text
    // instead. Offset 52 is the same place counted from zero.
    QByteArray text = QByteArray::fromHex(reply.toHex().mid(52));
    text.truncate(text.indexOf('\0'));
    EXPECT_EQ(FromGbk(text), QStringLiteral("该场景暂时无法进入，请稍后再来！"));
    EXPECT_EQ(sim.WorldState().map, 18);

    // The request names 72 as the map being left although the player stands on 18, and it is
    // answered all the same.
    session.zone.Send(Request(kChangeScene, "00484E85000000000001")); // temple 20101
    index = session.zone.WaitForChunk(kChangeScene, 5000, index + 1);
    reply = session.zone.Chunk(index);
    EXPECT_TRUE(reply.toHex().toUpper().contains("CAA9B7A8B3C9B9A6"));
    // This variant carries the text checked above, and its map code stands at 85 instead of 53,
    // which is 16 bytes later.
    EXPECT_EQ(Chars(reply, 85, 4), "4E85");
}

// Reads the answer as the client would, by fixed offsets from the start of each entry, and takes
// the expected values from WorldState. The first entry starts at 59, right after the one-digit
// count at 58.
TEST(ZoneSide, PetBagListHasTheLayoutOfPart23) {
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
        // The count decides both how many skills are compared and how far the cursor moves, so a
        // wrong count disturbs the rest of the walk.
        const int k = Chars(list, e + 143, 1).toInt();
        EXPECT_EQ(k, static_cast<int>(pet.skills.size()));
        const QByteArray skills = Chars(list, e + 144, 32);
        ASSERT_EQ(skills.size(), 32);
        // Each skill takes 8 characters, code in the first four and pp in the next two: for j = 2
        // that is 8 to 11 and 12 to 13, counted from zero.
        for (int j = 1; j <= k; ++j) {
            EXPECT_EQ(Decimal(skills.mid(8 * j - 8, 4)),
                      pet.skills[static_cast<std::size_t>(j - 1)].code);
            EXPECT_EQ(Decimal(skills.mid(8 * j - 4, 2)),
                      pet.skills[static_cast<std::size_t>(j - 1)].pp);
        }
        // The fixed length already has room for one skill, so a pet with none and a pet with one
        // both advance by 168, and a pet with four by 192.
        e += 168 + (k >= 2 ? 8 * (k - 1) : 0);
    }
}

// One whole battle as the wild battle loop sends it.
void FightOneBattle(ZoneSocket& zone, int skillActions) {
    // Sends in a fixed order with short pauses and waits for no answer, so the caller has to wait
    // for the outcome. Whether the battle ends depends on skillActions reaching the simulator's
    // skillActionsPerBattle; with fewer, the battle is still open on return.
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

// The battle needs three skill actions. Two are sent first to show that it stays open, then the
// third closes it.
TEST(ZoneSide, AWholeBattleEndsWithBattleOverAndExperience) {
    Simulator sim({.skillActionsPerBattle = 3, .experiencePerBattle = 150});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    // A copy from before the battle, since the gain is measured against it.
    const Pet before = sim.WorldState().bag.front();

    FightOneBattle(session.zone, 2);
    QTest::qWait(150);
    EXPECT_EQ(session.zone.WaitForChunk(kBattleOver, 100), -1); // two skill actions: not over yet
    session.zone.Send(Request(kBattleAction, "01020000012E"));
    const int over = session.zone.WaitForChunk(kBattleOver);
    ASSERT_GE(over, 0);
    EXPECT_EQ(sim.BattlesEnded(), 1);
    // Every answer came in a write of its own.
    for (const QByteArray& chunk : session.zone.Chunks()) {
        // The length at byte 16 plus the header has to equal the chunk size. Two answers joined in
        // one write, or one answer cut in two, would break this.
        EXPECT_EQ(static_cast<qsizetype>(ReadU32(chunk, 16)) + kHeaderSize, chunk.size());
    }
    const Pet after = sim.WorldState().bag.front();
    EXPECT_EQ(after.species, before.species);
    // Experience may start over when a level is gained, so the exact sum is demanded only while
    // the level stays the same.
    EXPECT_TRUE(after.level > before.level || after.experience == before.experience + 150);

    // The client then asks for the bag, which shows the new experience.
    session.zone.Send(Request(kPetBagList, "00000000"));
    const QByteArray list = session.zone.Chunk(session.zone.WaitForChunk(kPetBagList));
    // 59 is the start of the first entry, and the experience gained went to the first pet in the
    // bag.
    EXPECT_EQ(static_cast<std::uint32_t>(Decimal(Chars(list, 59 + 52, 8))), after.experience);
    EXPECT_EQ(Decimal(Chars(list, 59 + 50, 2)), after.level);
}

TEST(ZoneSide, ActionsOutsideABattleEndNothing) {
    // One action would be enough to end a battle, so the silence below can only mean that none was
    // running.
    Simulator sim({.skillActionsPerBattle = 1});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kBattleAction, "01020000012E"));
    EXPECT_EQ(session.zone.WaitForChunk(kBattleOver, 300), -1);
    EXPECT_EQ(sim.BattlesEnded(), 0);
}

// Two battles fill the allowance for the 60-second window, and the third request is answered with
// a notice. Each battle is waited for by the number of kBattleOver writes, so both have ended
// before the third is asked for.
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
    // Search from here on, so that answers to the two earlier battle requests are not taken for
    // the notice.
    const int before = session.zone.ChunkCount();
    session.zone.Send(Request(kBattleRequest, "01000000F000000000"));
    const int notice = session.zone.WaitForChunk(kBattleRequest, 5000, before);
    ASSERT_GE(notice, 0);
    EXPECT_TRUE(session.zone.Chunk(notice).toHex().toUpper().contains(
        "B9FDD3DAC6B5B7B1A3ACD0A1B3E8CEEFC3C7D2B2BBE1C0DBB5C4C5B6A3A1"));
    // No battle began: a skill action ends nothing.
    session.zone.Send(Request(kBattleAction, "01020000012E"));
    QTest::qWait(200);
    EXPECT_EQ(sim.BattlesEnded(), 2);
}

// The list is 34 + 1680 = 1714 bytes. The first write is exactly 1440 bytes, or 2880 hex
// characters, the smallest size the dispatcher holds; one byte less and it would not wait for the
// rest.
TEST(ZoneSide, LongWarehouseListComesInTwoWrites) {
    Simulator sim({.warehousePets = 120});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kWarehouseList, "00000000"));
    const int first = session.zone.WaitForChunk(kWarehouseList);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > first + 1; }, 5000));
    const QByteArray head = session.zone.Chunk(first);
    const QByteArray tail = session.zone.Chunk(first + 1);
    // The dispatcher holds a chunk of 2880 characters or more and joins the next one to it.
    EXPECT_EQ(head.size(), 1440);
    EXPECT_EQ(head.size() + tail.size(), 34 + 14 * 120);
    // The 101st entry starts at character 2869 and runs past the cut at 2880, so it is whole only
    // after joining.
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
    // Checked before it + 1 is read, since the list could be the last write recorded.
    ASSERT_NE(it + 1, writes.end());
    EXPECT_EQ(it->bytes.size(), 1440);
    EXPECT_EQ((it + 1)->command, 0u);
    EXPECT_GT((it + 1)->sent, it->sent);
}

// The short list fits in 76 bytes and needs no second write.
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
    // Four fixed bytes, then species and id1, which pick the pet out of the warehouse.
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
    EXPECT_EQ(count, static_cast<int>(world.skillCandidates.size() - first.skills.size()));
    for (int i = 1; i <= count; ++i) {
        // For i = 1 this is 67, directly behind the two-character count, and each candidate takes
        // 8 characters.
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
    // The answer's write is the sign that the world has changed. A failed ASSERT_TRUE leaves the
    // lambda and not the test, so the checks after it run even after a timeout.
    auto settle = [&](std::uint32_t command, std::size_t count) {
        ASSERT_TRUE(sim.WaitForWriteCount(command, count, 5000));
    };

    // Slots in the requests count from 1, so slot 3 is bag[2]. The two pets swap places and the
    // others stay where they were.
    session.zone.Send(Request(kMakeFirst, "0301")); // slot 3 first
    settle(kMakeFirst, 1);
    EXPECT_EQ(sim.WorldState().bag[0].species, start.bag[2].species);
    EXPECT_EQ(sim.WorldState().bag[2].species, start.bag[0].species);

    session.zone.Send(Request(kStorePet, "06")); // slot 6 into the warehouse
    settle(kStorePet, 1);
    World now = sim.WorldState();
    EXPECT_EQ(now.bag.size(), 5u);
    EXPECT_EQ(now.warehouse.size(), start.warehouse.size() + 1);
    // A stored pet goes to the front and moves the others back by one. The swap did not touch slot
    // 6, so start still names the right pet.
    EXPECT_EQ(now.warehouse.front().species, start.bag[5].species);

    const Pet taken = now.warehouse[3];
    QByteArray take = Hex("0000");
    PutU16(take, taken.species);
    PutU32(take, taken.id1);
    session.zone.Send(BuildFrame(kBeforeTakeAlong, kAccount, Hex("00000000")));
    session.zone.Send(BuildFrame(kTakeAlong, kAccount, take + Hex("00")));
    settle(kTakeAlong, 1);
    now = sim.WorldState();
    EXPECT_EQ(now.bag.size(), 6u);
    // A pet taken along is added at the end of the bag. It is compared by id1, since two pets may
    // share a species.
    EXPECT_EQ(now.bag.back().id1, taken.id1);
    EXPECT_EQ(now.warehouse.size(), start.warehouse.size());

    const Pet released = now.warehouse[5];
    QByteArray release = Hex("0000");
    PutU16(release, released.species);
    PutU32(release, released.id1);
    session.zone.Send(BuildFrame(kReleasePet, kAccount, release));
    settle(kReleasePet, 1);
    now = sim.WorldState();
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
    // Position 1 in the request is skills[0], and slot 2 is bag[1], which none of the actions
    // above moved.
    EXPECT_EQ(sim.WorldState().bag[1].skills[0].code, 0x04A1);
}

TEST(ZoneSide, CreditCycleMessagesOpenAndCloseACycle) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kCreditStart, "00000806")); // game 2054
    // The award is asked for over the web port, so the test first makes sure that the zone side
    // has opened the cycle.
    ASSERT_TRUE(sim.WaitForWriteCount(kCreditStart, 1, 5000));
    const QByteArray tail = "&angel_uin=123456&angel_key=" + session.key;
    HttpResult award =
        Get(sim.WebPort(), "/cgi-bin/hurdle_game_award?id=2054&score=10000&type=2" + tail);
    EXPECT_TRUE(award.body.contains("<![CDATA[" + QStringLiteral("成功获得奖励").toUtf8() + "]]>"));
    // One award per cycle.
    award = Get(sim.WebPort(), "/cgi-bin/hurdle_game_award?id=2054&score=10000&type=2" + tail);
    // Looks for the bare text without its wrapper, so a success message in any form fails the
    // test.
    EXPECT_FALSE(award.body.contains(QStringLiteral("成功获得奖励").toUtf8()));
    session.zone.Send(BuildFrame(kCreditEnd, kAccount, Hex("0801"), 0x71));
    ASSERT_TRUE(sim.WaitForWriteCount(kCreditEnd, 1, 5000));
    session.zone.Send(Request(kCreditStart, "00000806"));
    // The first start's answer is still counted, so the new one makes two.
    ASSERT_TRUE(sim.WaitForWriteCount(kCreditStart, 2, 5000));
    award = Get(sim.WebPort(), "/cgi-bin/hurdle_game_award?id=2054&score=10000&type=2" + tail);
    EXPECT_TRUE(award.body.contains(QStringLiteral("成功获得奖励").toUtf8()));
}

TEST(ZoneSide, PartialFramesAreJoinedAndMalformedBytesSkipped) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    const QByteArray request = Request(kPetBagList, "00000000");
    // The pauses keep the pieces apart on the wire. The cuts fall at bytes 7 and 17, both inside
    // the header, the second within the length field that starts at byte 16, so the simulator has
    // to wait before it can even tell the frame's size.
    session.zone.Send(request.left(7));
    QTest::qWait(50);
    session.zone.Send(request.mid(7, 10));
    QTest::qWait(50);
    session.zone.Send(request.mid(17));
    EXPECT_GE(session.zone.WaitForChunk(kPetBagList), 0);

    // Garbage, then two frames in one write: both answered, the garbage logged.
    session.zone.Send(Hex("DEADBEEF00112233") + Request(kOnlineTime, "") +
                      Request(kPlayerDetails, "0001E240", 0x1C));
    EXPECT_GE(session.zone.WaitForChunk(kOnlineTime), 0);
    EXPECT_GE(session.zone.WaitForChunk(kPlayerDetails), 0);
    EXPECT_FALSE(sim.EventLog().filter(QStringLiteral("malformed input")).isEmpty());

    // A frame whose length says more than it holds is cut at the next frame.
    QByteArray shortTravel = Request(kChangeScene, "0012000000000001"); // 8 bytes, length 10 below
    // Byte 19 is the lowest byte of the length field. It now claims 10 bytes where 8 follow, so
    // trusting it would swallow the first two bytes of the next frame.
    shortTravel[19] = 10;
    session.zone.Send(shortTravel + Request(kOnlineTime, ""));
    // The online-time request was sent once before, so the frame behind the short one is the
    // second.
    ASSERT_TRUE(sim.WaitForFrameCount(kOnlineTime, 2, 5000));
    EXPECT_TRUE(session.zone.IsOpen());
}

TEST(ZoneSide, FramesBeforeTheLoginAreIgnored) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(sim.ZonePort()));
    zone.Send(Preface() + Request(kPetBagList, "00000000"));
    // The frame has to have arrived before the silence means anything. It is recorded, yet unlike
    // a wrong login it neither gets an answer nor closes the connection.
    ASSERT_TRUE(sim.WaitForFrame(kPetBagList, 5000));
    QTest::qWait(100);
    EXPECT_EQ(zone.ChunkCount(), 0);
    EXPECT_TRUE(zone.IsOpen());
}

TEST(ZoneSide, ScriptedAnswersCanBeReplacedDelayedDroppedSplitAndJoined) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);

    // Drop the answers to the online-time request, delay the pet bag's, split the details'.
    sim.SetReplyHook([](const ZoneFrame& request, Outgoing& answer) {
        if (request.command == kOnlineTime) {
            answer.writes.clear();
        } else if (request.command == kPetBagList) {
            answer.delayMs = 300;
        } else if (request.command == kPlayerDetails) {
            // Copied out first, because the assignment replaces the list it comes from.
            const QByteArray whole = answer.writes.front();
            answer.writes = {whole.left(30), whole.mid(30)};
        }
    });
    session.zone.Send(Request(kOnlineTime, ""));
    // Taken before the request is sent, so the measured time cannot come out shorter than the
    // delay. The check allows 250 ms for a delay of 300.
    const auto sentAt = Clock::now();
    session.zone.Send(Request(kPetBagList, "00000000"));
    const int bag = session.zone.WaitForChunk(kPetBagList);
    ASSERT_GE(bag, 0);
    EXPECT_GE(Clock::now() - sentAt, std::chrono::milliseconds(250));
    // This request went out before the pet bag's, so an answer that was merely slow has had the
    // whole delay to show up.
    EXPECT_EQ(session.zone.WaitForChunk(kOnlineTime, 100), -1);
    session.zone.Send(Request(kPlayerDetails, "0001E240", 0x1C));
    const int details = session.zone.WaitForChunk(kPlayerDetails);
    ASSERT_GE(details, 0);
    // The first 30 bytes still hold the header, so this piece is found by its command. The other
    // 98 can only be noticed by the chunk count.
    EXPECT_EQ(session.zone.Chunk(details).size(), 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > details + 1; }, 5000));
    EXPECT_EQ(session.zone.Chunk(details + 1).size(), 128 - 30);
    // An empty hook ends the changes before raw bytes are sent.
    sim.SetReplyHook({});

    // Join two packets in one write, send bytes that are no frame, then close.
    const int before = session.zone.ChunkCount();
    sim.SendRaw(BuildBattleOver(kAccount, true, 1) + BuildOnlineTime(kAccount, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > before; }, 5000));
    // Payloads of 12 and 10 bytes, each behind its own header, arrive as one chunk.
    EXPECT_EQ(session.zone.Chunk(before).size(), 2 * kHeaderSize + 12 + 10);
    sim.SendRaw("not a frame");
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > before + 1; }, 5000));
    EXPECT_EQ(session.zone.Chunk(before + 1), QByteArray("not a frame"));
    // The 50 ms gap keeps the two pieces apart; a stream has no borders of its own, and without a
    // pause they could be read as one.
    sim.SendWrites({Hex("9527"), Hex("0000000B0004")}, 50);
    // Four chunks have come since before: the joined packets, the text and these two pieces.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > before + 3; }, 5000));
    sim.CloseZoneConnection();
    EXPECT_TRUE(session.zone.WaitForClose());
}

// Uses a plain socket with blocking waits, which do not run this thread's event loop. A simulator
// living on this thread could not answer during them.
TEST(ZoneSide, WorksOnAThreadOfItsOwnWhileTheTestThreadBlocks) {
    Simulator sim({.warehousePets = 110});
    ASSERT_TRUE(sim.StartInThread());
    const QByteArray cookie = SignIn(sim);
    const QByteArray key = ZoneLoginKey(sim, cookie);
    ASSERT_EQ(key.size(), 64);
    // Blocking socket calls: the simulator answers from its own thread.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim.ZonePort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(Preface() + LoginPacket(kAccount, key));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    QByteArray received;
    // The login reply (128 bytes), then the wild monsters of map 72 (three, 47 bytes).
    while (received.size() < 128 + 47 && socket.waitForReadyRead(5000)) {
        received += socket.readAll();
    }
    ASSERT_EQ(received.size(), 128 + 47);
    EXPECT_EQ(ReadU32(received, 4), kZoneLogin);
    EXPECT_EQ(ReadU32(received, 128 + 4), kWildMonsters);
    socket.write(Request(kWarehouseList, "00000000"));
    QList<QByteArray> chunks;
    qsizetype total = 0;
    // 110 pets give 34 + 1540 = 1574 bytes, over the limit for one write. Each read is kept apart
    // here, as the number of chunks is what is being tested.
    while (total < 34 + 14 * 110 && socket.waitForReadyRead(5000)) {
        chunks << socket.readAll();
        total += chunks.back().size();
    }
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0].size(), 1440);
    // The signal crosses to this thread.
    int signalled = 0;
    QObject::connect(&sim, &Simulator::FrameReceived,
                     [&](quint32 command, int) { signalled += command == kOnlineTime; });
    socket.write(Request(kOnlineTime, ""));
    ASSERT_TRUE(socket.waitForReadyRead(5000));
    // qWaitFor runs the event loop, so a signal queued for this thread can be delivered. The
    // counter must reach exactly 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return signalled == 1; }, 5000));
    // The connected lambda refers to signalled, which goes out of scope before sim does, so the
    // simulator is stopped while the counter still exists.
    sim.Stop();
    EXPECT_FALSE(sim.IsRunning());
}

TEST(ZoneSide, WaitForFrameTimesOutAndFindsLaterFrames) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const auto start = Clock::now();
    // Nothing is connected yet, so the wait has to last its full time and come back empty.
    EXPECT_FALSE(sim.WaitForFrame(kPetBagList, 100));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    session.zone.Send(Request(kPetBagList, "00000000"));
    const auto frame = sim.WaitForFrame(kPetBagList, 5000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes, Request(kPetBagList, "00000000"));
    EXPECT_GE(frame->received, start);
    // The third argument is the frame to start from. Starting at the current count leaves out the
    // request already recorded, so the same command is not found again.
    EXPECT_FALSE(sim.WaitForFrame(kPetBagList, 50, sim.FrameCount()));
}

TEST(ZoneSide, LoginReplyCanComeInsideACarrier) {
    Simulator sim({.nickname = QStringLiteral("载体"), .loginReplyInCarrier = true});
    ASSERT_TRUE(sim.Start());
    // Connected before the login, so that the login's own log line is caught.
    QStringList events;
    QObject::connect(&sim, &Simulator::EventLogged, [&](const QString& line) { events << line; });
    LoggedIn session;
    // The login steps are done one by one, because the first thing to wait for here is the carrier
    // and not a kZoneLogin chunk.
    session.cookie = SignIn(sim);
    session.key = ZoneLoginKey(sim, session.cookie);
    ASSERT_TRUE(session.zone.Connect(sim.ZonePort()));
    session.zone.Send(Preface() + LoginPacket(kAccount, session.key));
    const int index = session.zone.WaitForChunk(kCarrier);
    ASSERT_GE(index, 0);
    const QByteArray text = session.zone.Chunk(index).toHex().toUpper();
    EXPECT_GT(text.size(), 150);
    // Route 1 hands characters 57 … to the login reply handler: the inner packet.
    const QByteArray inner = QByteArray::fromHex(text.mid(56));
    // The carrier holds a complete packet with its own header from byte 28 on, so the command and
    // the name are read at the same places as in a bare login reply.
    EXPECT_EQ(ReadU32(inner, 4), kZoneLogin);
    QByteArray name = QByteArray::fromHex(Chars(inner, 73, 28));
    name.truncate(name.indexOf('\0'));
    EXPECT_EQ(FromGbk(name), QStringLiteral("载体"));
    EXPECT_FALSE(events.filter(QStringLiteral("logged in on zone 46")).isEmpty());
}

} // namespace
