// The zone side, driven with a plain socket: framing, scripted answers and threads.

#include "zone_side_fixture.h"

#include <QThread>

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// TCP keeps no frame borders, so the receiver has to collect bytes until a frame is whole and find
// the next frame after bytes that belong to none. The connection must survive all three cases.
TEST(ZoneSide, PartialFramesAreJoinedAndMalformedBytesSkipped) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    const QByteArray request = Request(kPetBagList, "00000000");
    // The request is cut after bytes 7 and 17. The waits between the writes give each piece time
    // to arrive on its own, so the frame is complete only after the third.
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
    // Raising byte 19 to 10 while 8 body bytes follow means that a receiver trusting the length
    // would take the first two bytes of the next frame as well.
    shortTravel[19] = 10;
    session.zone.Send(shortTravel + Request(kOnlineTime, ""));
    // The count is 2 because the simulator already received one online-time request above. The
    // second is found only if the cut frame did not swallow its start.
    ASSERT_TRUE(sim.WaitForFrameCount(kOnlineTime, 2, 5000));
    EXPECT_TRUE(session.zone.IsOpen());
}

TEST(ZoneSide, FramesBeforeTheLoginAreIgnored) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(sim.ZonePort()));
    zone.Send(Preface() + Request(kPetBagList, "00000000"));
    // Waiting until the frame is recorded shows that it did arrive. Without this, zero chunks
    // could just mean that nothing had been read yet.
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
        // The hook edits the prepared answer before it goes out: an empty list of writes sends
        // nothing, and each entry of the list is a write of its own.
        if (request.command == kOnlineTime) {
            answer.writes.clear();
        } else if (request.command == kPetBagList) {
            answer.delayMs = 300;
        } else if (request.command == kPlayerDetails) {
            const QByteArray whole = answer.writes.front();
            answer.writes = {whole.left(30), whole.mid(30)};
        }
    });
    session.zone.Send(Request(kOnlineTime, ""));
    const auto sentAt = Clock::now();
    session.zone.Send(Request(kPetBagList, "00000000"));
    const int bag = session.zone.WaitForChunk(kPetBagList);
    ASSERT_GE(bag, 0);
    // The clock is read before the request is sent, so the span covers the whole 300 ms delay. The
    // bound of 250 leaves room for coarse timers.
    EXPECT_GE(Clock::now() - sentAt, std::chrono::milliseconds(250));
    // This request went out before the pet bag's, so its answer has had the whole delay plus 100
    // ms to come. -1 means that no such chunk was found.
    EXPECT_EQ(session.zone.WaitForChunk(kOnlineTime, 100), -1);
    session.zone.Send(Request(kPlayerDetails, "0001E240", 0x1C));
    const int details = session.zone.WaitForChunk(kPlayerDetails);
    ASSERT_GE(details, 0);
    // The command is still recognised in the first 30 bytes. The other 98 of the 128 come as the
    // next chunk.
    EXPECT_EQ(session.zone.Chunk(details).size(), 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > details + 1; }, 5000));
    EXPECT_EQ(session.zone.Chunk(details + 1).size(), 128 - 30);
    sim.SetReplyHook({});

    // Join two packets in one write, send bytes that are no frame, then close.
    const int before = session.zone.ChunkCount();
    sim.SendRaw(BuildBattleOver(kAccount, true, 1) + BuildOnlineTime(kAccount, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > before; }, 5000));
    // One chunk holds both packets: two headers and bodies of 12 and 10 bytes.
    EXPECT_EQ(session.zone.Chunk(before).size(), 2 * kHeaderSize + 12 + 10);
    sim.SendRaw("not a frame");
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > before + 1; }, 5000));
    EXPECT_EQ(session.zone.Chunk(before + 1), QByteArray("not a frame"));
    sim.SendWrites({Hex("9527"), Hex("0000000B0004")}, 50);
    // Four chunks must have come since the count was taken: the joined pair, the text and one for
    // each of the two pieces.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.zone.ChunkCount() > before + 3; }, 5000));
    sim.CloseZoneConnection();
    EXPECT_TRUE(session.zone.WaitForClose());
}

TEST(ZoneSide, WorksOnAThreadOfItsOwnWhileTheTestThreadBlocks) {
    // With 110 pets the warehouse list takes 34 + 14 × 110 = 1574 bytes, more than the 1440 of the
    // first chunk expected below.
    Simulator sim({.warehousePets = 110});
    // The waitFor calls on the socket do not run this thread's event loop, so a simulator living
    // here could never answer them.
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
    // The command stands at offset 4 of a packet. The second packet starts right behind the 128
    // bytes of the first, hence 128 + 4.
    EXPECT_EQ(ReadU32(received, 4), kZoneLogin);
    EXPECT_EQ(ReadU32(received, 128 + 4), kWildMonsters);
    socket.write(Request(kWarehouseList, "00000000"));
    QList<QByteArray> chunks;
    qsizetype total = 0;
    while (total < 34 + 14 * 110 && socket.waitForReadyRead(5000)) {
        chunks << socket.readAll();
        total += chunks.back().size();
    }
    // 1574 bytes arrive as 1440 and then 134.
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0].size(), 1440);
    // The signal crosses to this thread.
    int signalled = 0;
    QObject::connect(&sim, &Simulator::FrameReceived,
                     [&](quint32 command, int) { signalled += command == kOnlineTime; });
    socket.write(Request(kOnlineTime, ""));
    ASSERT_TRUE(socket.waitForReadyRead(5000));
    // Here the event loop runs again until the signal has been counted. Frames with other commands
    // add 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return signalled == 1; }, 5000));
    sim.Stop();
    EXPECT_FALSE(sim.IsRunning());
}

TEST(ZoneSide, WaitForFrameTimesOutAndFindsLaterFrames) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const auto start = Clock::now();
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
    // The search starts at the current frame count, so the request found above is passed over and
    // the wait runs out.
    EXPECT_FALSE(sim.WaitForFrame(kPetBagList, 50, sim.FrameCount()));
}

TEST(ZoneSide, LoginReplyCanComeInsideACarrier) {
    Simulator sim({.nickname = QStringLiteral("载体"), .loginReplyInCarrier = true});
    ASSERT_TRUE(sim.Start());
    // Connected before signing in, so that no line logged during the login is missed.
    QStringList events;
    QObject::connect(&sim, &Simulator::EventLogged, [&](const QString& line) { events << line; });
    LoggedIn session;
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
    EXPECT_EQ(ReadU32(inner, 4), kZoneLogin);
    QByteArray name = QByteArray::fromHex(Chars(inner, 73, 28));
    // The name field is 28 hex characters, so 14 bytes. What follows the first zero byte is not
    // part of the name and must go before the GBK conversion.
    name.truncate(name.indexOf('\0'));
    EXPECT_EQ(FromGbk(name), QStringLiteral("载体"));
    EXPECT_FALSE(events.filter(QStringLiteral("logged in on zone 46")).isEmpty());
}

} // namespace
