// The zone side, driven with a plain socket: preface, login, player details and scenes.

#include "zone_side_fixture.h"

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

TEST(ZoneSide, PrefaceAndLoginWithTheRightKeyGetTheLoginReply) {
    // Each option set here shows up in a field of the login reply checked below.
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
    // 42 hex is 66: the two bytes 08BE and the 64 characters of the key.
    EXPECT_EQ(login->payloadLength, 0x42u);
    EXPECT_EQ(login->payload.size(), 66);
    EXPECT_TRUE(login->payload.startsWith(Hex("08BE")));

    // The fields as the client reads them from the packet text.
    const int index = session.zone.WaitForChunk(kZoneLogin);
    const QByteArray reply = session.zone.Chunk(index);
    // Makes sure that the highest position read below exists, since Chars returns fewer or no
    // characters past the end.
    EXPECT_GT(reply.toHex().size(), 244);
    EXPECT_EQ(Chars(reply, 244, 1), "1");       // VIP
    EXPECT_EQ(Decimal(Chars(reply, 53, 4)), 7); // title number
    EXPECT_EQ(Chars(reply, 57, 4), "0048");     // map code of 72
    QByteArray name = QByteArray::fromHex(Chars(reply, 73, 28));
    // The name field is 14 bytes and the text ends at the first zero byte. The four Chinese
    // characters take 8 bytes in GBK, so the rest has to be cut off before decoding.
    name.truncate(name.indexOf('\0'));
    EXPECT_EQ(FromGbk(name), QStringLiteral("测试小号"));
    for (const char* notice :
         {"C4E3B5C4B5C7C2BCB4CECAFDCCABB9FDC6B5B7B1", "D2D1C2FA", "B7FECEF1C6F7B2BBB4E6D4DA"}) {
        EXPECT_FALSE(reply.toHex().toUpper().contains(notice));
    }
    // The wild monsters of the map follow in a write of their own.
    const int monsters = session.zone.WaitForChunk(kWildMonsters);
    // A higher index than the login reply proves a later chunk; had both frames shared one, the
    // search would have missed the second.
    ASSERT_GT(monsters, index);
    const QByteArray list = session.zone.Chunk(monsters);
    EXPECT_EQ(Chars(list, 48, 1), "3");
    // The entries are 14 characters apart, 7 bytes each, so the three codes sit at 53, 67 and 81:
    // 240, 238 and 239.
    EXPECT_EQ(Chars(list, 53, 4), "00F0");
    EXPECT_EQ(Chars(list, 67, 4), "00EE");
    EXPECT_EQ(Chars(list, 81, 4), "00EF");
    EXPECT_TRUE(sim.Connections().front().loggedIn);
}

TEST(ZoneSide, LoginWithAWrongKeyIsRefused) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const QByteArray cookie = SignIn(sim);
    QByteArray key = ZoneLoginKey(sim, cookie);
    ASSERT_EQ(key.size(), 64);
    // Picks a letter that differs from the present one, so the key is sure to be wrong while its
    // length stays 64.
    key[10] = key[10] == 'A' ? 'B' : 'A';
    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(sim.ZonePort()));
    zone.Send(Preface());
    zone.Send(LoginPacket(kAccount, key));
    EXPECT_TRUE(zone.WaitForClose());
    // The refusal is a bare close; no error frame is sent before it.
    EXPECT_EQ(zone.ChunkCount(), 0);
    EXPECT_TRUE(sim.EventLog().filter(QStringLiteral("wrong login key")).size() == 1);
    // The key text never reaches the event log.
    EXPECT_TRUE(sim.EventLog().filter(QString::fromLatin1(key)).isEmpty());
}

TEST(ZoneSide, OnlyTheLastIssuedKeyLogsIn) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const QByteArray cookie = SignIn(sim);
    const QByteArray first = ZoneLoginKey(sim, cookie);
    const QByteArray second = ZoneLoginKey(sim, cookie);
    ASSERT_NE(first, second);
    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(sim.ZonePort()));
    // Preface and packet go out in one write here, so the simulator has to find the border between
    // them itself.
    zone.Send(Preface() + LoginPacket(kAccount, first));
    EXPECT_TRUE(zone.WaitForClose());

    // The refused connection is closed, so the second key needs a new socket. That it works shows
    // that the failed attempt did not use it up.
    ZoneSocket again;
    ASSERT_TRUE(again.Connect(sim.ZonePort()));
    again.Send(Preface() + LoginPacket(kAccount, second));
    EXPECT_GE(again.WaitForChunk(kZoneLogin), 0);
}

TEST(ZoneSide, WrongSessionPrefixOrHostLineIsRefused) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    // One key serves the whole test: the refusals below must leave it valid for the last
    // connection.
    const QByteArray key = ZoneLoginKey(sim, SignIn(sim));

    ZoneSocket otherAccount;
    ASSERT_TRUE(otherAccount.Connect(sim.ZonePort()));
    // The key is right but the prefix belongs to another account, and that alone is enough for a
    // refusal.
    otherAccount.Send(Preface() + LoginPacket(654321, key));
    EXPECT_TRUE(otherAccount.WaitForClose());

    ZoneSocket wrongHost;
    ASSERT_TRUE(wrongHost.Connect(sim.ZonePort()));
    // No login packet follows, so the close is caused by the domain in the host line.
    wrongHost.Send(Preface(46, "other.test"));
    EXPECT_TRUE(wrongHost.WaitForClose());

    ZoneSocket noPreface;
    ASSERT_TRUE(noPreface.Connect(sim.ZonePort()));
    // The same packet is accepted at the end of this test; here only the preface before it is
    // missing.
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
    // The notice is fixed when the simulator is built, so each case starts a new one.
    for (const Case& c :
         {Case{LoginNotice::TooFrequent, "C4E3B5C4B5C7C2BCB4CECAFDCCABB9FDC6B5B7B1"},
          Case{LoginNotice::RoomFull, "D2D1C2FA"},
          Case{LoginNotice::ServerMissing, "B7FECEF1C6F7B2BBB4E6D4DA"}}) {
        Simulator sim({.loginNotice = c.notice});
        ASSERT_TRUE(sim.Start());
        LoggedIn session;
        LogIn(sim, session);
        ASSERT_TRUE(session.ok);
        // The notice travels inside the login reply, which is why the login still counts as ok and
        // the text is looked for in chunk 0.
        EXPECT_TRUE(session.zone.Chunk(0).toHex().toUpper().contains(c.pattern)) << c.pattern;
        // With a notice the login goes no further: the monster list that normally follows must
        // stay away.
        EXPECT_EQ(session.zone.WaitForChunk(kWildMonsters, 200), -1);
    }
}

TEST(ZoneSide, RoomFullOnlyOnTheMainZone) {
    Simulator sim({.loginNotice = LoginNotice::RoomFull});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session, 49); // the third alternate zone text names zone 49
    ASSERT_TRUE(session.ok);
    // The same option as on the main zone, yet here the reply has no notice and the monster list
    // follows as usual.
    EXPECT_FALSE(session.zone.Chunk(0).toHex().toUpper().contains("D2D1C2FA"));
    EXPECT_GE(session.zone.WaitForChunk(kWildMonsters), 0);
}

TEST(ZoneSide, PlayerDetailsAndOnlineTime) {
    Simulator sim({.onlineSecondsAtLogin = 3725});
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    // The payload is the account number as four bytes, 123456 being 0001E240.
    session.zone.Send(BuildFrame(kPlayerDetails, kAccount, Hex("0001E240"), 0x1C));
    const QByteArray details = session.zone.Chunk(session.zone.WaitForChunk(kPlayerDetails));
    // Seven characters from an even position are a four-byte field without its top hex digit: here
    // bytes 76 to 79.
    EXPECT_EQ(Decimal(Chars(details, 154, 7)), 128000);
    for (int k = 1; k <= 9; ++k) {
        // The nine fields lie 8 characters apart, from position 166 for k = 1 to 230 for k = 9,
        // and hold 101 to 909.
        EXPECT_EQ(Decimal(Chars(details, 158 + 8 * k, 7)), 101 * k) << k;
    }
    session.zone.Send(Request(kOnlineTime, ""));
    const QByteArray online = session.zone.Chunk(session.zone.WaitForChunk(kOnlineTime));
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
    // Character 45 starts byte 22, which is FF in a refusal, as the second request below shows.
    EXPECT_NE(Chars(reply, 45, 2), "FF");
    EXPECT_FALSE(reply.toHex().toUpper().contains("CAA9B7A8B3C9B9A6"));
    EXPECT_EQ(Chars(reply, 53, 4), "0012");
    const int monsters = session.zone.WaitForChunk(kWildMonsters, 5000, index);
    ASSERT_GT(monsters, index);
    EXPECT_EQ(Chars(session.zone.Chunk(monsters), 53, 4), "0001");
    EXPECT_EQ(sim.WorldState().map, 18);

    session.zone.Send(Request(kChangeScene, "001200BE000000000001")); // to 190 VIP广场: refused
    // index + 1 skips the earlier reply to the same command; starting at index would find that one
    // again.
    index = session.zone.WaitForChunk(kChangeScene, 5000, index + 1);
    reply = session.zone.Chunk(index);
    EXPECT_EQ(Chars(reply, 45, 2), "FF");
    // In a refusal the text starts at byte 26, where an accepted change has the map code, and it
    // ends at the first zero byte.
    QByteArray text = QByteArray::fromHex(reply.toHex().mid(52));
    text.truncate(text.indexOf('\0'));
    EXPECT_EQ(FromGbk(text), QStringLiteral("该场景暂时无法进入，请稍后再来！"));
    // A refused change must leave the player where the first one put them.
    EXPECT_EQ(sim.WorldState().map, 18);

    // The packet names 0048 as the map being left although the player is on 18, and it is still
    // answered.
    session.zone.Send(Request(kChangeScene, "00484E85000000000001")); // temple 20101
    index = session.zone.WaitForChunk(kChangeScene, 5000, index + 1);
    reply = session.zone.Chunk(index);
    EXPECT_TRUE(reply.toHex().toUpper().contains("CAA9B7A8B3C9B9A6"));
    // In this variant the map code is at byte 42 and not at 26 as in the ordinary reply; 4E85 is
    // 20101.
    EXPECT_EQ(Chars(reply, 85, 4), "4E85");
}

} // namespace
