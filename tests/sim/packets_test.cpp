// The simulator's own frame reader, message builders, HTTP parser and world file.

#include "sim_test_support.h"

#include "sim/http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <set>

using namespace xy::sim;
using namespace xy::sim::test;
using xy::sim::detail::HttpRequestParser;

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

TEST(FrameReader, TakesWholeFramesFromPieces) {
    FrameReader reader;
    const QByteArray a = BuildFrame(0x000B0069, 123456, Hex("00000000"));
    const QByteArray b = BuildFrame(0x00030033, 123456, {});
    const QByteArray stream = a + b;
    // One byte at a time is the worst split a socket can produce. Next is called only afterwards,
    // so the buffer then holds both frames and has to give them back in order, 24 bytes and then
    // 20.
    for (qsizetype i = 0; i < stream.size(); ++i) {
        reader.Append(stream.mid(i, 1));
    }
    auto first = reader.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->command, 0x000B0069u);
    EXPECT_EQ(first->sessionPrefix, 123456u);
    EXPECT_EQ(first->payload, Hex("00000000"));
    EXPECT_EQ(first->bytes, a);
    auto second = reader.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->command, 0x00030033u);
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.TakeProblems().empty());
}

TEST(FrameReader, WaitsForAnIncompleteFrame) {
    FrameReader reader;
    const QByteArray frame = BuildFrame(0x000B0069, 1, Hex("00000000"));
    // 23 of the 24 bytes must give no frame, and must stay buffered so that the last byte
    // completes it.
    reader.Append(frame.left(frame.size() - 1));
    EXPECT_FALSE(reader.Next());
    reader.Append(frame.right(1));
    EXPECT_TRUE(reader.Next());
    reader.Append(frame.left(10));
    // Ten bytes do not even fill the 20-byte header. Dropping them empties the buffer and leaves
    // one problem entry, so the loss is not silent.
    reader.DropIncomplete();
    EXPECT_EQ(reader.Buffered(), 0);
    EXPECT_EQ(reader.TakeProblems().size(), 1u);
}

TEST(FrameReader, SkipsGarbageAndHugeLengths) {
    FrameReader reader;
    QByteArray huge = BuildFrame(0x000B0069, 1, {});
    // Byte 16 is the top byte of the big-endian payload length, which becomes 0x7F000000, over two
    // billion. A reader that believed it would wait for that payload and swallow the good frame
    // behind it.
    huge[16] = '\x7F';
    reader.Append(Hex("010203") + huge + BuildFrame(0x00030033, 1, {}));
    auto frame = reader.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->command, 0x00030033u);
    // One problem at least for the three stray bytes and one for the refused length; the exact
    // number is left open.
    EXPECT_GE(reader.TakeProblems().size(), 2u);
    // Random bytes never crash and never hand out a frame of the wrong size.
    QByteArray noise;
    // The sequence is computed, so a failure repeats on each run. The start mark 9527 is mixed in
    // every 97 bytes to get past the search for a mark and into the header checks.
    for (int i = 0; i < 5000; ++i) {
        noise.append(static_cast<char>((i * 7919 + 13) % 256));
        if (i % 97 == 0)
            noise.append(Hex("9527"));
    }
    reader.Append(noise);
    while (auto f = reader.Next()) {
        EXPECT_EQ(f->bytes.size(), kHeaderSize + f->payload.size());
    }
}

TEST(Builders, LoginReplyNicknameOfFourteenBytes) {
    // 7 two-byte characters fill the field exactly; an eighth is cut whole, never in half.
    const QByteArray reply = BuildLoginReply(1, QStringLiteral("一二三四五六七八"), false, 0, 72);
    // Chars counts hex digits from 1, so digit 73 is the start of byte 36, and 28 digits are the
    // 14 bytes of the name field.
    QByteArray name = QByteArray::fromHex(Chars(reply, 73, 28));
    EXPECT_EQ(FromGbk(name), QStringLiteral("一二三四五六七"));
    EXPECT_EQ(Chars(reply, 244, 1), "0");
    // One single-byte letter and seven two-byte characters make 15 bytes. The seventh character
    // would be split at byte 14, so it is left out and the name takes 13 bytes.
    const QByteArray odd = BuildLoginReply(1, QStringLiteral("a一二三四五六七"), false, 0, 72);
    name = QByteArray::fromHex(Chars(odd, 73, 28));
    // The one byte left over is zero and has to go before decoding. The name above fills all 14
    // bytes and has no such zero.
    name.truncate(name.indexOf('\0'));
    EXPECT_EQ(FromGbk(name), QStringLiteral("a一二三四五六"));
}

TEST(Builders, CarrierHoldsThePacketFromByte28) {
    const QByteArray inner = BuildLoginReply(1, QStringLiteral("x"), true, 3, 18);
    const QByteArray carrier = BuildCarrier(1, inner);
    // Digits 12 to 16 are the last five digits of the command, which starts at digit 9.
    EXPECT_EQ(Chars(carrier, 12, 5), "10002");
    EXPECT_GT(carrier.toHex().size(), 150);
    // No length is given to mid, so the inner packet also has to reach the carrier's end with
    // nothing after it.
    EXPECT_EQ(carrier.mid(28), inner);
}

TEST(Builders, PetEntryLengthsFollowTheSkillCount) {
    Pet four;
    four.species = 240;
    four.skills = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    Pet none;
    none.species = 2;
    Pet one;
    one.species = 1;
    one.skills = {{0x12E, 9}};
    // Four skills take 12 bytes more than one, which is 4 for each skill after the first. A pet
    // without skills is as long as one with a single skill, so readers can rely on at least 84
    // bytes.
    EXPECT_EQ(BuildPetBagEntry(four).size(), 96);
    EXPECT_EQ(BuildPetBagEntry(none).size(), 84);
    EXPECT_EQ(BuildPetBagEntry(one).size(), 84);
    const QByteArray list = BuildPetBagList(1, {four, one});
    // Pet 2 starts 168 + 24 characters after pet 1.
    EXPECT_EQ(Decimal(Chars(list, 59 + 168 + 24 + 46, 4)), 1);
    EXPECT_EQ(Chars(list, 59 + 168 + 24 + 143, 1), "1");
    EXPECT_EQ(Chars(list, 59 + 168 + 24 + 144, 4), "012E");
}

TEST(Builders, NoReplyLooksLikeTheOnlineTimePattern) {
    // Route 5 of the dispatcher takes any chunk whose characters 25–56 match this pattern.
    const QByteArray pattern = "000000000000000A0000000000000000";
    Pet pet;
    pet.species = 1;
    // Empty lists are included because they give the shortest replies. A builder is covered only
    // if it stands in this list.
    const QList<QByteArray> replies = {BuildLoginReply(1, QStringLiteral("n"), false, 0, 72),
                                       BuildLoginNotice(1, NoticeRoomFull()),
                                       BuildPlayerDetails(1, 0, {}),
                                       BuildSceneChange(1, 18, false),
                                       BuildSceneChange(1, 20101, true),
                                       BuildSceneNotice(1, QStringLiteral("x")),
                                       BuildWildMonsters(1, {}),
                                       BuildPetBagList(1, {}),
                                       BuildWarehouseList(1, {}),
                                       BuildStoredPetDetails(1, pet),
                                       BuildSkillCandidates(1, {}),
                                       BuildBattleStart(1, 240),
                                       BuildOveruseNotice(1),
                                       BuildBattleOver(1, true, 0),
                                       BuildAck(0x000B0003, 1)};
    for (const QByteArray& reply : replies) {
        EXPECT_NE(Chars(reply, 25, 32), pattern) << reply.toHex().toStdString();
        // The length field counts the payload alone, so the header size is added to get the whole
        // frame.
        EXPECT_EQ(static_cast<qsizetype>(ReadU32(reply, 16)) + kHeaderSize, reply.size());
    }
    // The counter-check: without it, a mistyped pattern would let the loop above pass for nothing.
    EXPECT_EQ(Chars(BuildOnlineTime(1, 0), 25, 32), pattern);
}

TEST(Texts, GbkBothWays) {
    EXPECT_EQ(Gbk(QStringLiteral("已满")), Hex("D2D1C2FA"));
    EXPECT_EQ(NoticeOveruse().toHex().toUpper(),
              "B9FDD3DAC6B5B7B1A3ACD0A1B3E8CEEFC3C7D2B2BBE1C0DBB5C4C5B6A3A1");
    EXPECT_EQ(NoticeRequestFailed().toHex().toUpper(), "1CC7EBC7F3CAA7B0DCA3A1");
    // The emoji has no GBK code and takes two UTF-16 units in a QString, yet must give one
    // question mark and not two.
    EXPECT_EQ(Gbk(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(FromGbk(Hex("D2D1C2FA")), QStringLiteral("已满"));
    EXPECT_EQ(SessionPrefixOf(QStringLiteral("123456")), 0x0001E240u);
    // Text that is not wholly a number gives 0, not the 12 it begins with.
    EXPECT_EQ(SessionPrefixOf(QStringLiteral("12a")), 0u);
}

TEST(HttpParser, ReadsHeadAndBodyInPieces) {
    HttpRequestParser parser;
    const QByteArray request = "POST /a/b?c=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nCookie: "
                               "x=1; xy_skey=abc\r\n\r\nhello";
    HttpRequestParser::Result result = HttpRequestParser::Result::NeedMore;
    for (qsizetype i = 0; i < request.size(); ++i) {
        result = parser.Feed(request.mid(i, 1));
        if (i + 1 < request.size()) {
            // Completing early would cut the body short: only the fifth byte of "hello" reaches
            // the Content-Length of 5.
            ASSERT_EQ(result, HttpRequestParser::Result::NeedMore) << i;
        }
    }
    ASSERT_EQ(result, HttpRequestParser::Result::Complete);
    const WebRequest& r = parser.Request();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/a/b?c=1");
    EXPECT_EQ(r.path, "/a/b");
    EXPECT_EQ(r.body, "hello");
    EXPECT_EQ(xy::sim::detail::CookieValue(r, "xy_skey"), "abc");
    // Header names are matched without regard to case: the request says Host.
    EXPECT_EQ(xy::sim::detail::HeaderValue(r, "host"), "h");
    EXPECT_EQ(xy::sim::detail::QueryValue(r.target, "c"), "1");
    // Form values are percent-decoded to raw UTF-8 bytes, and a plus sign becomes a space.
    EXPECT_EQ(xy::sim::detail::FormValue("u=a+b&p=%E6%98%9F", "p"), QStringLiteral("星").toUtf8());
    EXPECT_EQ(xy::sim::detail::FormValue("u=a+b&p=%E6%98%9F", "u"), "a b");
}

TEST(HttpParser, RefusesWhatItDoesNotUnderstand) {
    struct Case {
        QByteArray request;
        int status;
    };
    // The status tells the kinds of refusal apart: 505 for an HTTP version that is not served, 501
    // for a transfer coding that is not supported, 400 for malformed input. Two different
    // Content-Length values are malformed because the end of the body would be ambiguous.
    for (const Case& c :
         {Case{"GET\r\n\r\n", 400}, Case{"GET / HTTP/3\r\n\r\n", 505},
          Case{"GET / HTTP/1.1\r\n folded\r\n\r\n", 400},
          Case{"GET / HTTP/1.1\r\nNoColon\r\n\r\n", 400},
          Case{"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
          Case{"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
          Case{"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
          Case{"G(T / HTTP/1.1\r\n\r\n", 400}}) {
        // A new parser for each case, so that the state of a refused request cannot affect the
        // next.
        HttpRequestParser parser;
        EXPECT_EQ(parser.Feed(c.request), HttpRequestParser::Result::Bad)
            << c.request.toStdString();
        EXPECT_EQ(parser.ErrorStatus(), c.status) << c.request.toStdString();
    }
    HttpRequestParser absolute;
    // Covers two leniencies at once: lines may end in a bare line feed, and a target with scheme
    // and host is cut down to its path and query.
    ASSERT_EQ(absolute.Feed("GET http://h:1/x?y=2 HTTP/1.1\n\n"),
              HttpRequestParser::Result::Complete);
    EXPECT_EQ(absolute.Request().target, "/x?y=2");
}

TEST(World, DemoWorldHasWhatTheDemoNeeds) {
    const World world = DemoWorld();
    EXPECT_EQ(world.bag.size(), 6u);
    EXPECT_EQ(world.warehouse.size(), 110u);
    EXPECT_GT(BuildWarehouseList(123456, world.warehouse).size(), 1440);
    EXPECT_EQ(world.map, 72);
    EXPECT_FALSE(world.nickname.isEmpty());
    EXPECT_GE(world.maps.size(), 5u);
    EXPECT_TRUE(world.Map(190).refused);
    EXPECT_FALSE(world.Map(1).monsters.empty()); // an open map the file does not name
    std::set<std::uint32_t> ids;
    for (const Pet& pet : world.warehouse)
        ids.insert(pet.id1);
    for (const Pet& pet : world.bag)
        ids.insert(pet.id1);
    // A set drops duplicates, so 6 bag pets and 110 warehouse pets give 116 only if no identifier
    // occurs twice, not even across the two lists.
    EXPECT_EQ(ids.size(), 116u); // every pet has its own identifier
}

TEST(World, ParseErrorsNameTheLine) {
    QString error;
    EXPECT_FALSE(ParseWorld("nickname = a\nbogus = 1\n", &error));
    // Lines are counted from 1, and an unknown key is an error rather than being skipped.
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 2")));
    EXPECT_FALSE(ParseWorld("bag = 1 2 3\n", &error));
    // G is not a hex digit, so the skill code before the colon cannot be read.
    EXPECT_FALSE(ParseWorld("bag = 1 2 3 1 4 5 12G:1\n", &error));
    EXPECT_FALSE(ParseWorld("avatar = 1 2 3\n", &error));
    const auto world =
        ParseWorld("# comment\nvip = 1\nbag = 240 5 10 1 20 30 012E:25 # trailing\n", &error);
    ASSERT_TRUE(world);
    EXPECT_TRUE(world->vip);
    ASSERT_EQ(world->bag.size(), 1u);
    EXPECT_EQ(world->bag[0].skills[0].code, 0x012E);
    // The code before the colon is hex but the number after it is decimal: 25 stays 25 and does
    // not become 37.
    EXPECT_EQ(world->bag[0].skills[0].pp, 25);
}

TEST(World, ExperienceRaisesLevelsAsTheClientCountsThem) {
    EXPECT_EQ(LevelExperience(32), 18241u); // the client's table: 241 to go at 18000
    // Zero stands for no further level. Any experience would meet a need of 0, so climbing has to
    // stop at the level itself.
    EXPECT_EQ(LevelExperience(100), 0u);
    Pet pet;
    pet.level = 32;
    pet.experience = 18000;
    // 18000 + 241 is exactly the 18241 needed, so the level rises and nothing is carried over.
    GainExperience(pet, 241);
    EXPECT_EQ(pet.level, 33);
    EXPECT_EQ(pet.experience, 0u);
    pet.level = 99;
    pet.experience = 0;
    // Far more than level 99 needs: the pet stops at 100, and the check at the end shows that the
    // surplus is not kept.
    GainExperience(pet, 10'000'000);
    EXPECT_EQ(pet.level, 100);
    GainExperience(pet, 5);
    EXPECT_EQ(pet.level, 100);
    EXPECT_EQ(pet.experience, 0u);
}

TEST(World, OptionsShapeTheWorld) {
    Simulator sim({.bagPets = 2, .warehousePets = 5});
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(sim.WorldState().bag.size(), 2u);
    EXPECT_EQ(sim.WorldState().warehouse.size(), 5u);
    // This is a copy; changing it does nothing to the running simulator until SetWorld hands it
    // back.
    World changed = sim.WorldState();
    changed.money = 7;
    sim.SetWorld(changed);
    EXPECT_EQ(sim.WorldState().money, 7u);
}

TEST(Simulator, PortsInUseAreReported) {
    Simulator first;
    ASSERT_TRUE(first.Start());
    // The first simulator is still in scope and holds the port, so the second cannot listen on it.
    Simulator second({.webPort = first.WebPort()});
    EXPECT_FALSE(second.Start());
    EXPECT_TRUE(second.ErrorText().contains(QStringLiteral("web port")));
    EXPECT_FALSE(second.IsRunning());
}

TEST(Simulator, HexLogMasksTheLoginKey) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    // The process number in the name keeps test runs at the same time from writing over each
    // other's file.
    const QString path = QDir::temp().filePath(
        QStringLiteral("xy-sim-hexlog-%1.txt").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(sim.WriteHexLog(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // Removed before the checks, since the content is already in memory and a failed check then
    // leaves no file behind.
    file.remove();
    EXPECT_TRUE(log.contains("C->S 00030001 ZoneLogin"));
    EXPECT_TRUE(log.contains("S->C 00030001 ZoneLogin"));
    // The session above has passed through the whole login, so each logged packet must have found
    // its name.
    EXPECT_FALSE(log.contains(" Unknown "));
    EXPECT_TRUE(log.contains("web  GET /fcgi-bin/login2"));
    EXPECT_FALSE(log.contains(session.key.toHex(' ').toUpper()));
    EXPECT_FALSE(log.contains(session.key));
    EXPECT_FALSE(log.contains(session.key.toHex().toUpper()));
}

} // namespace
