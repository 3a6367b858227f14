// The simulator's replay of a packet log: the log read into its connections, masked bytes filled,
// and the recorded server side played back to a plain client, timed from the client's own packets,
// in the record's order, connection after connection.

#include "net/packet_line.h"
#include "sim/messages.h"
#include "sim/replay_script.h"
#include "sim_test_support.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// Built into the logins and frames below; ReadReplayScript must give it back as the text "123456".
constexpr std::uint32_t kAccount = 123456;
constexpr std::uint32_t kMadeUpKeyEcho = 0x000B0099; // a server packet that carries the key

// Midday keeps offsets of a few seconds well away from midnight, so the only change of day in a
// log is the one a test writes in by hand.
qint64 Noon() {
    return QDateTime(QDate(2027, 1, 4), QTime(12, 0)).toMSecsSinceEpoch();
}

// One packet log line as the client writes it; masked: these characters of the text become '*'.
QByteArray Line(qint64 atMs, bool fromClient, const QByteArray& bytes,
                std::pair<int, int> masked = {0, 0}) {
    // The mask counts characters of the hex text, two to a byte: {16, 8} hides bytes 8 to 11. A
    // range that runs past the end of the text stops there.
    QByteArray hex = bytes.toHex().toUpper();
    for (int i = masked.first; i < masked.first + masked.second && i < hex.size(); ++i)
        hex[i] = '*';
    // The fields hold only a view of hex, so hex must stay alive and unchanged until
    // FormatPacketLine has run.
    const std::string_view text(hex.constData(), hex.size());
    PacketLineFields fields;
    fields.timeMs = Noon() + atMs;
    fields.direction = fromClient ? PacketDirection::ToServer : PacketDirection::ToClient;
    // The command is read from the text after masking, so a mask must leave the command's own
    // characters readable. The length below is that of the real bytes and does not change with the
    // mask.
    fields.command = PacketCommand(text);
    fields.length = static_cast<std::size_t>(bytes.size());
    fields.hex = text;
    return QByteArray::fromStdString(FormatPacketLine(fields)) + '\n';
}

// The login's payload holds 66 bytes: the zone field and a 64-byte key.
QByteArray Key(char c) {
    return QByteArray(64, c);
}
const QByteArray kRecordedKey = Key('r');

// Masks the login in two places. Line hides bytes 8 to 11; the replacement then hides everything
// from byte 22, which is the key: 20 bytes of frame header and the two-byte zone field come before
// it. The 64 key bytes become 128 stars. The key's text starts at character 44, behind the first
// mask, so it is still unmasked when the replacement looks for it.
QByteArray MaskedLoginLine(qint64 atMs) {
    const QByteArray login = LoginPacket(kAccount, kRecordedKey);
    return Line(atMs, true, login, {16, 8})
        .replace(login.mid(22).toHex().toUpper(), QByteArray(2 * kRecordedKey.size(), '*'));
}

// The four characters "key:" follow the 20-byte header, so the key starts at byte 24, which is
// character 48 of the hex text. The playback test masks from there; a change of this text must
// move that mask too.
QByteArray KeyEcho(const QByteArray& key) {
    return BuildFrame(kMadeUpKeyEcho, kAccount, "key:" + key);
}

// Each client preface opens a new connection. The log begins with a server packet, so the first
// connection has no start; the prefaces at 1000 and 5000 open the other two. The four server
// packets are the online time, the reply at 1130, and the two replies around midnight.
TEST(ReplayScript, ReadsConnectionsAccountAndTimesFromThePacketLog) {
    const QByteArray reply = BuildLoginReply(kAccount, QStringLiteral("小勇士"), false, 0, 72);
    QByteArray log = Line(0, false, BuildOnlineTime(kAccount, 5)); // inside a connection
    log += "a line that is no packet line\n";
    log += Line(1000, true, Preface());
    log += MaskedLoginLine(1100);
    log += Line(1130, false, reply);
    log += Line(5000, true, Preface());
    QByteArray late = Line(0, false, reply);
    late.replace(0, 12, "23:59:59.900"); // the next day's first line comes after midnight
    log += late;
    QByteArray early = Line(0, false, reply);
    early.replace(0, 12, "00:00:00.100");
    log += early;

    const ReplayScript script = ReadReplayScript(log);
    ASSERT_EQ(script.connections.size(), 3);
    EXPECT_FALSE(script.connections[0].hasStart);
    EXPECT_TRUE(script.connections[1].hasStart);
    EXPECT_TRUE(script.connections[2].hasStart);
    EXPECT_EQ(script.account, QStringLiteral("123456"));
    EXPECT_EQ(script.unreadLines, 1);
    EXPECT_EQ(script.serverPackets, 4);
    EXPECT_EQ(script.clientPackets, 3);
    const QList<ReplayPacket>& second = script.connections[1].packets;
    ASSERT_EQ(second.size(), 3);
    EXPECT_TRUE(second[0].preface);
    EXPECT_EQ(second[1].command, kZoneLogin);
    // Times count from the log's first packet and not from the connection's own start: the second
    // connection begins at 1000, yet its login stands at 1100.
    EXPECT_EQ(second[1].atMs, 1100);
    EXPECT_EQ(second[2].atMs, 1130);
    const QList<ReplayPacket>& third = script.connections[2].packets;
    ASSERT_EQ(third.size(), 3);
    // From 23:59:59.900 to 00:00:00.100 is 200 ms. Without carrying the day over, the difference
    // would be -86399800 ms, and a playback timed from it would lose its order.
    EXPECT_EQ(third[2].atMs - third[1].atMs, 200);
}

// Four stars stand for two bytes. A two-byte secret fits and is put in; a one-byte secret does not
// fit, so the run becomes zeros. In "*F" half of the byte is unknown, so the whole byte becomes
// zero. Text without stars ignores the secret.
TEST(ReplayScript, FillsAMaskedRunWithTheSecretOfItsLengthAndZerosOtherwise) {
    // Expected values with zero bytes in them need the explicit length, as a plain literal would
    // end at the first zero.
    struct Case {
        QByteArray hex, fill, bytes;
    } cases[] = {{"95AB****CD", "\x11\x22", "\x95\xAB\x11\x22\xCD"},
                 {"95AB****CD", "\x11", QByteArray("\x95\xAB\x00\x00\xCD", 5)},
                 {"95AB*F", {}, QByteArray("\x95\xAB\x00", 3)},
                 {"9527", "\x11", "\x95\x27"}};
    for (const Case& c : cases)
        EXPECT_EQ(ReplayBytes(c.hex, c.fill), c.bytes) << c.hex.toStdString();
}

class ReplayPlayback : public ::testing::Test {
protected:
    void StartReplay(const QByteArray& log) {
        SimulatorOptions options;
        options.replay = std::make_shared<const ReplayScript>(ReadReplayScript(log));
        m_sim = std::make_unique<Simulator>(options);
        ASSERT_TRUE(m_sim->Start());
    }
    // Gives a copy of the earliest matching write, or nothing. Connections count from 1 in the
    // order the client opened them, so the same command sent on a later connection is not mistaken
    // for this one.
    std::optional<ZoneWrite> WriteWithCommand(std::uint32_t command, int connection) const {
        for (const ZoneWrite& write : m_sim->Writes())
            if (write.command == command && write.connection == connection)
                return write;
        return std::nullopt;
    }
    std::unique_ptr<Simulator> m_sim;
};

// The record's client sends its login at 100 and asks for the bag at 1000. The server packets
// after each of these are played at their recorded distance from the live client's matching
// packet, not from the start of the simulator.
TEST_F(ReplayPlayback, PlaysTheServerSideTimedFromTheClientsPacketsWithItsKeyFilledIn) {
    const QByteArray reply = BuildLoginReply(kAccount, QStringLiteral("小勇士"), false, 0, 72);
    const QByteArray bag = BuildPetBagList(kAccount, {});
    QByteArray log = Line(0, true, Preface());
    log += MaskedLoginLine(100);
    log += Line(130, false, reply);
    // The server echoes the key; the client's log masked it.
    log += Line(330, false, KeyEcho(kRecordedKey), {48, 2 * kRecordedKey.size()});
    log += Line(1000, true, Request(kPetBagList, ""));
    log += Line(1050, false, bag);
    StartReplay(log);

    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(m_sim->ZonePort()));
    zone.Send(Preface(46, "sim.test", m_sim->ZonePort()));
    // Nothing is played before the client's login, however long it takes.
    QTest::qWait(300);
    EXPECT_TRUE(m_sim->Writes().empty());
    // Differs from the recorded key 'r', so the echo matches only if the masked run was filled
    // from this client's own login.
    const QByteArray key = Key('c');
    zone.Send(LoginPacket(kAccount, key));
    ASSERT_GE(zone.WaitForChunk(kMadeUpKeyEcho), 0);
    zone.Send(Request(kPetBagList, ""));
    ASSERT_GE(zone.WaitForChunk(kPetBagList), 0);

    const std::vector<ZoneFrame> frames = m_sim->Frames();
    // Three things were sent, but the preface is not recorded as a frame: frames[0] is the login
    // and frames[1] the bag request.
    ASSERT_EQ(frames.size(), 2u);
    const auto login = WriteWithCommand(kZoneLogin, 1);
    const auto echo = WriteWithCommand(kMadeUpKeyEcho, 1);
    const auto answer = WriteWithCommand(kPetBagList, 1);
    ASSERT_TRUE(login && echo && answer);
    EXPECT_EQ(login->bytes, reply);
    EXPECT_EQ(echo->bytes, KeyEcho(key));
    EXPECT_EQ(answer->bytes, bag);
    using std::chrono::milliseconds;
    // The gaps come from the log: 130 - 100 = 30 and 330 - 100 = 230 after the login, then 1050 -
    // 1000 = 50 after the bag request. Only lower bounds are checked, since a busy machine may
    // send later but must not send earlier.
    EXPECT_GE(login->sent - frames[0].received, milliseconds(30));
    EXPECT_GE(echo->sent - frames[0].received, milliseconds(230));
    EXPECT_GE(answer->sent - frames[1].received, milliseconds(50));
}

// The two recorded replies carry different names, so each live connection shows which part of the
// record it was given.
TEST_F(ReplayPlayback, ClosesWhereTheRecordGoesOnWithANewConnectionAndPlaysThatOneNext) {
    const QByteArray first = BuildLoginReply(kAccount, QStringLiteral("第一次"), false, 0, 72);
    const QByteArray second = BuildLoginReply(kAccount, QStringLiteral("第二次"), false, 0, 72);
    QByteArray log = Line(0, true, Preface());
    log += MaskedLoginLine(100);
    log += Line(130, false, first);
    log += Line(630, true, Preface());
    log += MaskedLoginLine(700);
    log += Line(720, false, second);
    StartReplay(log);

    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(m_sim->ZonePort()));
    zone.Send(Preface(46, "sim.test", m_sim->ZonePort()));
    zone.Send(LoginPacket(kAccount, Key('c')));
    ASSERT_GE(zone.WaitForChunk(kZoneLogin), 0);
    EXPECT_TRUE(zone.Chunks().join().startsWith(first));
    ASSERT_TRUE(zone.WaitForClose());

    // The record's second connection is played on the next one the client opens, so the client has
    // to wait for the close and then connect and log in again.
    ZoneSocket again;
    ASSERT_TRUE(again.Connect(m_sim->ZonePort()));
    again.Send(Preface(46, "sim.test", m_sim->ZonePort()));
    again.Send(LoginPacket(kAccount, Key('d')));
    ASSERT_GE(again.WaitForChunk(kZoneLogin), 0);
    EXPECT_EQ(again.Chunks().join(), second);
    // Both connections carry a login reply; number 1 picks the first, from which the pause before
    // the second is measured.
    const auto sent = WriteWithCommand(kZoneLogin, 1);
    const std::vector<ZoneConnectionInfo> connections = m_sim->Connections();
    ASSERT_EQ(connections.size(), 2u);
    ASSERT_TRUE(sent);
    // The record's 500 ms between the first reply and the next connection's start, and its
    // first connection's 630 ms from start to end, however early the client logged in; then a
    // second's grace.
    EXPECT_GE(connections[1].accepted - sent->sent, std::chrono::milliseconds(1500));
    EXPECT_GE(connections[1].accepted - connections[0].accepted, std::chrono::milliseconds(1630));
}

// The log holds neither preface nor login, as when recording began in the middle of a connection.
// The live client must still log in, so the simulator makes up that reply itself and then plays
// the record.
TEST_F(ReplayPlayback, ARecordWithoutItsStartAnswersTheLoginAndPlaysOn) {
    const QByteArray bag = BuildPetBagList(kAccount, {});
    QByteArray log = Line(0, false, BuildOnlineTime(kAccount, 5));
    log += Line(100, true, Request(kPetBagList, ""));
    log += Line(150, false, bag);
    StartReplay(log);

    ZoneSocket zone;
    ASSERT_TRUE(zone.Connect(m_sim->ZonePort()));
    zone.Send(Preface(46, "sim.test", m_sim->ZonePort()));
    zone.Send(LoginPacket(kAccount, Key('c')));
    ASSERT_TRUE(m_sim->WaitForWriteCount(kOnlineTime, 1, 5000));
    zone.Send(Request(kPetBagList, ""));
    ASSERT_TRUE(m_sim->WaitForWriteCount(kPetBagList, 1, 5000));
    const std::vector<ZoneWrite> writes = m_sim->Writes();
    // The record has two server packets; the third write is the login reply that is not in it.
    ASSERT_EQ(writes.size(), 3u);
    // The login answered first, then the record's packets in its order.
    EXPECT_EQ(writes[0].command, kZoneLogin);
    EXPECT_EQ(writes[1].bytes, BuildOnlineTime(kAccount, 5));
    EXPECT_EQ(writes[2].bytes, bag);
}

} // namespace
