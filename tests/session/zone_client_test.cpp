#include "login_reply_texts.h"
#include "session/zone_client.h"
#include "tests/net/fake_zone_server.h"
#include "tests/session/fake_shell.h"
#include "util/delay.h"

#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kZoneLogin = 0x00030001;
constexpr std::uint32_t kPlayerDetails = 0x00030015;
constexpr std::uint32_t kOnlineTime = 0x00030033;

// The whole client side of the zone connection against a fake zone server, with the clock a
// hundred times faster: 30 s become 300 ms.
class ZoneClientTest : public testing::Test {
protected:
    void SetUp() override {
        SetTimeScale(0.01);
        // Listening comes first, because the port put into the settings below is read from the
        // server.
        ASSERT_TRUE(server.Listen());
        // Supplies the map names, without which the title could not show 星野银行 for map 25.
        ctx.reference.LoadReferenceData(ReferenceText());
        Text key;
        for (int i = 0; i < 64; ++i)
            key += "5A";
        ctx.session.Replace({.loginKey = key,
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        settings.zoneHost = "127.0.0.1";
        settings.zoneDomain = "sim.test";
        settings.zonePort = server.Port();
    }
    // The scale outlives the fixture, so later tests would run on the fast clock without this.
    void TearDown() override { SetTimeScale(1.0); }

    // Answers every zone login with the given reply, in one write.
    void AnswerLoginsWith(std::function<Text(int connection)> reply) {
        // The hook outlives this call, so it keeps its own copy of reply. The connection number is
        // passed on so that a test can refuse one connection and accept the next.
        server.SetFrameHook([this, reply](const ReceivedFrame& frame) {
            if (frame.command == kZoneLogin) {
                // Taken just before sending, so it is no later than the moment the client handles
                // the reply. Another login overwrites it.
                replySent = Clock::now();
                server.Send(WireBytes(reply(frame.connection)), frame.connection);
            }
        });
    }

    std::unique_ptr<ZoneClient> MakeClient() {
        return std::make_unique<ZoneClient>(ctx, settings, log, shell);
    }

    // The packet builders give hex text, two digits to a byte. The length is passed along because
    // packets contain zero bytes, which would end a plain C string.
    static QByteArray WireBytes(const Text& text) {
        const Bytes bytes = HexToBytes(text);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    FakeZoneServer server;
    RunContext ctx;
    StatusLog log;
    FakeShell shell;
    ZoneSettings settings;
    Clock::time_point replySent;
};

TEST_F(ZoneClientTest, LogsInSetsTheTitleAsksForDetailsOnceAndTheOnlineTimeEvery30s) {
    AnswerLoginsWith([](int) { return LoginReplyText(GBK("小星星"), '0', 5, 25); });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());

    // Four periods are at least 1.2 s here; the limit of 10 s leaves room for a slow machine.
    ASSERT_TRUE(server.WaitForFrames(kOnlineTime, 4, 10000));
    EXPECT_EQ(shell.title, QStringLiteral("星野王国挂机助手： 小星星[123456]  5  星野银行 （25）"));
    EXPECT_EQ(log.Content(), GBK("·登录成功\r\n\r\n"));

    const auto details = server.FramesWith(kPlayerDetails);
    ASSERT_EQ(details.size(), 1u);
    // After the command and session prefix come the word 1C, a payload length of 4 and the account
    // number 123456 in hex.
    EXPECT_EQ(details[0].bytes,
              QByteArray::fromHex("95270000000300150001E2400000001C000000040001E240"));

    // Every 30 s of the game's clock (300 ms here) from the login reply on; a timer is never
    // early, and the bound above only catches a wrong period, not a slow machine.
    const auto online = server.FramesWith(kOnlineTime);
    EXPECT_EQ(online[0].bytes, QByteArray::fromHex("95270000000300330001E2400000000000000000"));
    // Starting from the reply makes the first gap count too: a request sent at once on login would
    // fall under 290 ms and fail.
    auto previous = replySent;
    for (const auto& frame : online) {
        const auto gap = frame.time - previous;
        EXPECT_GE(gap, 290ms);
        EXPECT_LE(gap, 900ms);
        previous = frame.time;
    }
    EXPECT_EQ(server.FramesWith(kPlayerDetails).size(), 1u);
    EXPECT_EQ(client->RefreshTimer().objectName(), QStringLiteral("刷新时间"));
    // The full list is compared, so a message, a hide or an end during a normal login would fail
    // here.
    EXPECT_TRUE(shell.calls == std::vector<std::string>{"title"});
}

TEST_F(ZoneClientTest, VipReplyLogsVipAndSetsTheFlag) {
    AnswerLoginsWith([](int) { return LoginReplyText(GBK("星"), '1', 1, 72); });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(server.WaitForFrames(kPlayerDetails, 1));
    EXPECT_EQ(log.Content(), GBK("·登录成功-vip\r\n\r\n"));
    EXPECT_EQ(ctx.automation.vip.load(), 1);
}

TEST_F(ZoneClientTest, ALoginReplyCarriedInALongPacketIsHandledToo) {
    // 28 bytes of carrier, then the reply.
    AnswerLoginsWith([](int) {
        // A header of 20 bytes and 8 zero bytes make up the 28; the complete login reply, with its
        // own header, sits behind them.
        return ConcatTexts("9527000000010002", "0001E240", "00000000", "0000008A", Text(16, '0'),
                           LoginReplyText(GBK("小星星"), '0', 5, 25));
    });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(server.WaitForFrames(kPlayerDetails, 1));
    EXPECT_EQ(shell.title, QStringLiteral("星野王国挂机助手： 小星星[123456]  5  星野银行 （25）"));
}

struct NoticeCase {
    std::string name;
    std::string_view notice;
    std::string message;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the server fixture with a notice as parameter, so each refusal runs against a fresh
// server and client.
class LoginRefused : public ZoneClientTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(LoginRefused, ShowsTheMessageAndEndsTheProgram) {
    AnswerLoginsWith([](int) { return LoginNoticeText(GetParam().notice); });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.calls.empty(); }, 5000));
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"hide", GetParam().message, "end 4"}));
    EXPECT_EQ(server.FramesWith(kPlayerDetails).size(), 0u);
    EXPECT_FALSE(client->RefreshTimer().isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Notices, LoginRefused,
    testing::Values(NoticeCase{"too frequent", kTooFrequentHex,
                               "message 操作失败(进入服务武器次数过多) | 信息："},
                    NoticeCase{"server missing", kServerMissingHex,
                               "message 操作失败(服务器出错) | 信息："}));

TEST_F(ZoneClientTest, RoomFullWithThreeAlternatesConnectsToTheThird) {
    // The fields run together without separators: the first text is 000437111127.0.0.122208BE333.
    // The one with 439 leads to zone49 in the second preface.
    for (const char* zone : {"437", "438", "439"})
        settings.alternateZones.push_back(
            ConcatTexts("000", zone, "111127.0.0.1222", "08BE", "333"));
    // Connections count from 1. The first is refused and later ones accepted, so the reconnect
    // ends in a login instead of another refusal.
    AnswerLoginsWith([](int connection) {
        return connection == 1 ? LoginNoticeText(kRoomFullHex)
                               : LoginReplyText(GBK("小星星"), '0', 5, 25);
    });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());
    // Details are requested after a successful login, so this one wait covers the refusal, the
    // reconnect and the second login.
    ASSERT_TRUE(server.WaitForFrames(kPlayerDetails, 1));

    ASSERT_EQ(server.Connections().size(), 2u);
    EXPECT_EQ(server.Connections()[0]->preface,
              QByteArray("tgw_l7_forward\r\nHost: zone46.sim.test:443\r\n\r\n"));
    EXPECT_EQ(server.Connections()[1]->preface,
              QByteArray("tgw_l7_forward\r\nHost: zone49.sim.test:443\r\n\r\n"));
    const auto logins = server.FramesWith(kZoneLogin);
    // The login is sent anew on the second connection, and the details request must go there as
    // well.
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].connection, 2);
    EXPECT_EQ(server.FramesWith(kPlayerDetails)[0].connection, 2);
    EXPECT_EQ(log.Content(), GBK("·房间已满，正在重新尝试\r\n\r\n·登录成功\r\n\r\n"));
}

TEST_F(ZoneClientTest, RoomFullWithFewerAlternatesOnlyLogs) {
    // One short of the three that a reconnect needs; the client must not fall back to the last one
    // it has.
    settings.alternateZones = {"000437111127.0.0.122208BE333", "000438111127.0.0.122208BE333"};
    AnswerLoginsWith([](int) { return LoginNoticeText(kRoomFullHex); });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Content().empty(); }, 5000));
    // Give a reconnect the time it would need (ten pauses of the fast clock).
    QTest::qWait(100);
    EXPECT_EQ(log.Content(), GBK("·房间已满，正在重新尝试\r\n\r\n"));
    EXPECT_EQ(server.Connections().size(), 1u);
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(ZoneClientTest, BattleOverFromTheServerRequestsTheBagOnce) {
    AnswerLoginsWith([](int) { return LoginReplyText("a", '0', 1, 1); });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());
    // Makes sure the login is complete before the server sends the notice.
    ASSERT_TRUE(server.WaitForFrames(kPlayerDetails, 1));
    // The notice is a bare header with command 000B0004 and a payload length of 0. The client
    // answers by itself with 000B0069 and a four-byte zero payload.
    server.Send(QByteArray::fromHex("95270000000B00040001E2400000000000000000"));
    ASSERT_TRUE(server.WaitForFrames(0x000B0069, 1));
    EXPECT_EQ(ctx.automation.battleOver.load(), 1);
    EXPECT_EQ(server.FramesWith(0x000B0069)[0].bytes,
              QByteArray::fromHex("95270000000B00690001E240000000000000000400000000"));
}

TEST_F(ZoneClientTest, ABattleOverBehindAnOverstatedLengthIsHandledWithinFourSeconds) {
    AnswerLoginsWith([](int) { return LoginReplyText("a", '0', 1, 1); });
    auto client = MakeClient();
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(server.WaitForFrames(kPlayerDetails, 1));
    // Says 64 KiB of payload and brings 2 bytes; the notice and everything after it would be
    // its remainder.
    server.Send(QByteArray::fromHex("9527000000010002000000000000000000010000"
                                    "0102"
                                    "95270000000B00040001E2400000000000000000"));
    const auto sent = Clock::now();
    // A small packet every half second for 7 s.
    QTimer steady;
    QObject::connect(&steady, &QTimer::timeout, [this] {
        server.Send(QByteArray::fromHex("9527000000010002000000000000000000000002AABB"));
    });
    steady.start(500);
    ASSERT_TRUE(server.WaitForFrames(0x000B0069, 1, 5000));
    EXPECT_LT(server.FramesWith(0x000B0069)[0].time - sent, 4s);
    // Waits out the rest of the 7 s. The wait above is limited to 5 s, so about 2 s or more remain
    // in which a second handling of the same notice would show up.
    QTest::qWait(7000 - static_cast<int>((Clock::now() - sent) / 1ms));
    steady.stop();
    EXPECT_EQ(server.FramesWith(0x000B0069).size(), 1u);
    EXPECT_EQ(ctx.automation.battleOver.load(), 1);
}

} // namespace
