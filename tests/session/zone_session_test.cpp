#include "fake_shell.h"
#include "session/zone_session.h"
#include "tests/net/fake_zone_server.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;

namespace {

// Gives 128 hex digits, the 64 key bytes that end the login frame.
Text LoginKeyHex() {
    Text key;
    for (int i = 0; i < 64; ++i)
        key += "A5";
    return key;
}

class ZoneSessionTest : public testing::Test {
protected:
    void SetUp() override {
        SetTimeScale(1.0);
        // Listening comes first because zonePort below is read from the running server.
        ASSERT_TRUE(server.Listen());
        session.Replace({.loginKey = LoginKeyHex(),
                         .accountNumber = "123456",
                         .sessionPrefix = "0001E240",
                         .awardQueryTail = {}});
        settings.zoneHost = "127.0.0.1";
        settings.zoneDomain = "sim.test";
        settings.zonePort = server.Port();
    }
    // A failed ASSERT leaves a test early, so the scale is put back here and not at the end of the
    // test bodies.
    void TearDown() override { SetTimeScale(1.0); }

    std::unique_ptr<ZoneSession> MakeSession() {
        return std::make_unique<ZoneSession>(link, sender, session, log, shell, settings);
    }

    // Members are built in this order and destroyed in reverse. The sender takes the address of
    // link, so link has to be declared before it.
    test::FakeZoneServer server;
    SessionValues session;
    ZoneLink link;
    PacketSender sender{session, nullptr, &link};
    StatusLog log;
    test::FakeShell shell;
    ZoneSettings settings;
};

TEST_F(ZoneSessionTest, SendsPrefaceThenLoginPacketEachAfterAPause) {
    auto zone = MakeSession();
    ASSERT_TRUE(zone->ConnectZone(BuiltInZoneConnectionText(settings.zoneHost)));
    ASSERT_TRUE(server.WaitForFrames(0x00030001, 1));

    ASSERT_EQ(server.Connections().size(), 1u);
    const auto& connection = *server.Connections()[0];
    EXPECT_EQ(connection.preface,
              QByteArray("tgw_l7_forward\r\nHost: zone46.sim.test:443\r\n\r\n"));
    const auto& login = server.Frames().at(0);
    // Byte 4 starts the command 00030001 and byte 8 the session prefix 0001E240, which is 123456.
    // Byte 16 starts the payload length 0x42 = 66: the two bytes 08BE plus 64 key bytes.
    EXPECT_EQ(login.bytes, QByteArray::fromHex("95270000000300010001E2400000000000000042"
                                               "08BE" +
                                               QByteArray::fromStdString(LoginKeyHex())));
    EXPECT_EQ(login.bytes.mid(20, 2), QByteArray::fromHex("08BE")); // payload begins 08 BE
    EXPECT_EQ(server.Frames().size(), 1u);
    EXPECT_TRUE(server.Garbage().isEmpty());
    // Delay(100) before each; the receive times can only be later than the sends.
    EXPECT_GE(login.time - connection.prefaceTime, 95ms);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(log.Content(), "");
}

TEST_F(ZoneSessionTest, UsesTheZoneFieldAndLoginFieldOfTheText) {
    auto zone = MakeSession();
    SetTimeScale(0.01);
    // Both fields differ from the built-in text, which gives zone46 and 08BE, so fixed values in
    // the session would fail here.
    ASSERT_TRUE(zone->ConnectZone("00013233111127.0.0.1222ABCD333"));
    ASSERT_TRUE(server.WaitForFrames(0x00030001, 1));
    EXPECT_EQ(server.Connections()[0]->preface,
              QByteArray("tgw_l7_forward\r\nHost: zone123.sim.test:443\r\n\r\n"));
    EXPECT_EQ(server.Frames()[0].bytes.mid(20, 2), QByteArray::fromHex("ABCD"));
}

TEST_F(ZoneSessionTest, ConnectingAgainReplacesTheConnectionWithoutADisconnectLine) {
    auto zone = MakeSession();
    SetTimeScale(0.01);
    ASSERT_TRUE(zone->ConnectZone(BuiltInZoneConnectionText("127.0.0.1")));
    ASSERT_TRUE(zone->ConnectZone(BuiltInZoneConnectionText("127.0.0.1")));
    ASSERT_TRUE(server.WaitForFrames(0x00030001, 2));
    // Connections are numbered from 1, so the two logins came over two separate sockets.
    EXPECT_EQ(server.Frames()[0].connection, 1);
    EXPECT_EQ(server.Frames()[1].connection, 2);
    EXPECT_EQ(log.Content(), "");
}

struct FailedConnectCase {
    std::string name;
    std::string host; // "" in the zone connection text
    bool closedPort;
    std::string settings; // what the message tells the player to check ("" for the port's text)
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FailedConnectCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FailedConnect : public ZoneSessionTest,
                      public testing::WithParamInterface<FailedConnectCase> {};

// The player learns where the client tried and which setting names it, and the program ends with
// the code for no connection.
TEST_P(FailedConnect, TellsThePlayerWhereItTriedAndEndsTheProgram) {
    if (GetParam().closedPort) {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        settings.zonePort = closed.serverPort();
    } // the server is gone here: nothing listens on its port any more
    auto zone = MakeSession();
    EXPECT_FALSE(zone->ConnectZone(BuiltInZoneConnectionText(GetParam().host)));
    const std::string expected =
        GetParam().host.empty()
            ? "与服务器连接失败\n没有设置游戏服务器：请在 config.ini 中填写 zone_host。"
            : "与服务器连接失败\n连接 " + GetParam().host + ":" +
                  std::to_string(settings.zonePort) + " 失败，请检查网络和 config.ini 的 " +
                  GetParam().settings + " 与 zone_port。";
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"message " + expected + " | 提示", "end 5"}));
    EXPECT_EQ(log.Content(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedConnect,
    testing::Values(FailedConnectCase{"nothing listens", "127.0.0.1", true, "zone_host"},
                    FailedConnectCase{"an alternate zone", "127.0.0.3", true, "alternate_zones"},
                    FailedConnectCase{"no zone host", "", false, ""}));

TEST_F(ZoneSessionTest, AServerThatClosesGivesOneLogLineAndNothingElse) {
    auto zone = MakeSession();
    QSignalSpy lost(zone.get(), &ZoneSession::connectionLost);
    SetTimeScale(0.01);
    ASSERT_TRUE(zone->ConnectZone(BuiltInZoneConnectionText("127.0.0.1")));
    ASSERT_TRUE(server.WaitForFrames(0x00030001, 1));
    server.Close();
    // qWaitFor keeps the event loop running, which the socket needs to notice the close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Content().empty(); }, 5000));
    EXPECT_EQ(log.Content(), GBK("·与服务器断开连接\r\n\r\n"));
    // No reconnection and nothing for the player: give a reconnect the time it would need.
    QTest::qWait(200);
    // At scale 0.01 a pause of 100 ms lasts 1 ms, so the unscaled wait of 200 ms leaves ample time
    // for a second connection and login to appear.
    EXPECT_EQ(server.Connections().size(), 1u);
    EXPECT_EQ(server.Frames().size(), 1u);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(log.Content(), GBK("·与服务器断开连接\r\n\r\n"));
    EXPECT_EQ(lost.count(), 1); // the statistics count it
    // Packets sent afterwards disappear without a word.
    sender.SendPacket("9527000000030033", "0000000000000000");
    EXPECT_EQ(log.Content(), GBK("·与服务器断开连接\r\n\r\n"));
}

} // namespace
