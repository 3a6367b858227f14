// The zone client against the game simulator: the same behaviour as with the fake zone server,
// seen on the simulator's own record of bytes and times.

#include "net/packet_codec.h"
#include "session/zone_client.h"
#include "tests/session/fake_shell.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/simulator_login.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kPlayerDetails = 0x00030015;
constexpr std::uint32_t kOnlineTime = 0x00030033;

// Covers what the login reply reports about the player: nickname, VIP, title and map. Other
// options keep their defaults.
sim::SimulatorOptions Options(const QString& nickname, bool vip, int titleNumber, int startMap) {
    sim::SimulatorOptions options;
    options.nickname = nickname;
    options.vip = vip;
    options.titleNumber = titleNumber;
    options.startMap = startMap;
    return options;
}

// The simulator answers the login with this notice; everything else stays at its default.
sim::SimulatorOptions WithNotice(sim::LoginNotice notice) {
    sim::SimulatorOptions options;
    options.loginNotice = notice;
    return options;
}

class ZoneClientOnSimulator : public testing::Test {
protected:
    // The order matters: the login is prepared against a running simulator, and the client needs
    // the settings that this login yields. A second call replaces the simulator, so the old client
    // has to be gone by then.
    void Start(sim::SimulatorOptions options) {
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        ASSERT_TRUE(simulator->Start()) << simulator->ErrorText().toStdString();
        // The web sign-in is not this test's business: the simulator's own client fetches the key.
        const std::optional<ZoneSettings> login = test::PrepareSimulatorLogin(ctx, *simulator);
        ASSERT_TRUE(login.has_value());
        settings = *login;
        client = std::make_unique<ZoneClient>(ctx, settings, log, shell);
    }
    // Set before Start, so the client is created and connected on the fast clock.
    void SetUp() override { SetTimeScale(0.01); }
    void TearDown() override {
        // The client goes first, while the simulator, log and shell still exist. The time scale is
        // not part of the fixture, so it has to be put back for the tests that follow.
        client.reset();
        SetTimeScale(1.0);
    }

    std::unique_ptr<sim::Simulator> simulator;
    RunContext ctx;
    StatusLog log;
    test::FakeShell shell;
    ZoneSettings settings;
    std::unique_ptr<ZoneClient> client;
};

TEST_F(ZoneClientOnSimulator, LogsInAndKeepsAskingForTheOnlineTime) {
    Start(Options(QStringLiteral("小星星"), false, 5, 25));
    ASSERT_TRUE(client->ConnectBuiltInZone());
    // Three requests take about 900 ms at this scale; the 10 s are just an upper bound for a slow
    // machine.
    ASSERT_TRUE(simulator->WaitForFrameCount(kOnlineTime, 3, 10000));

    const auto connections = simulator->Connections();
    ASSERT_EQ(connections.size(), 1u);
    // Plain text that opens the connection ahead of the packets and names the zone's host.
    EXPECT_EQ(connections[0].preface,
              QByteArray("tgw_l7_forward\r\nHost: zone46.sim.test:443\r\n\r\n"));
    EXPECT_TRUE(connections[0].loggedIn);
    const auto logins = simulator->FramesWithCommand(0x00030001);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].payload.left(2), QByteArray::fromHex("08BE"));

    EXPECT_EQ(shell.title, QStringLiteral("星野王国挂机助手： 小星星[123456]  5  星野银行 （25）"));
    EXPECT_EQ(log.Content(), GBK("·登录成功\r\n\r\n"));
    const auto details = simulator->FramesWithCommand(kPlayerDetails);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].leadWord, 0x1Cu);
    // The payload is the account number 123456 as a four-byte word.
    EXPECT_EQ(details[0].payload, QByteArray::fromHex("0001E240"));

    // 30 s of the game's clock apart (300 ms at this scale), starting after the details request.
    const auto online = simulator->FramesWithCommand(kOnlineTime);
    // Each gap is measured from the previous arrival, so a delay does not add up over the frames.
    // The lower bound leaves 10 ms for jitter; the upper one allows three periods.
    auto previous = details[0].received;
    for (const auto& frame : online) {
        EXPECT_GE(frame.received - previous, 290ms);
        EXPECT_LE(frame.received - previous, 900ms);
        previous = frame.received;
    }
}

TEST_F(ZoneClientOnSimulator, VipLogin) {
    Start(Options(QStringLiteral("星"), true, 1, 72));
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(simulator->WaitForFrameCount(kPlayerDetails, 1, 5000));
    // VIP shows in two places: the suffix of the log line and the automation flag.
    EXPECT_EQ(log.Content(), GBK("·登录成功-vip\r\n\r\n"));
    EXPECT_EQ(ctx.automation.vip.load(), 1);
}

TEST_F(ZoneClientOnSimulator, RoomFullReconnectsToTheThirdAlternate) {
    settings.alternateZones.clear();
    Start(WithNotice(sim::LoginNotice::RoomFull)); // alternates 47, 48 and 49
    // The alternates come from the simulator, which knows its own host and zone texts.
    client.reset();
    // These texts can be built once the simulator runs, which is after Start has already made a
    // client. That client is dropped and a new one is made from the completed settings.
    for (int zone : {47, 48, 49})
        settings.alternateZones.push_back(simulator->ZoneConnectionText(zone).toStdString());
    client = std::make_unique<ZoneClient>(ctx, settings, log, shell);
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(simulator->WaitForFrameCount(kPlayerDetails, 1, 5000));
    const auto connections = simulator->Connections();
    // The built-in zone is the first connection and zone 49 the second, so 47 and 48 were passed
    // over without an attempt.
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[1].zoneNumber, 49);
    EXPECT_TRUE(connections[1].loggedIn);
    EXPECT_EQ(log.Content(), GBK("·房间已满，正在重新尝试\r\n\r\n·登录成功\r\n\r\n"));
}

TEST_F(ZoneClientOnSimulator, NoticesEndTheProgram) {
    for (const auto& [notice, message] :
         {std::pair{sim::LoginNotice::TooFrequent,
                    "message 操作失败(进入服务武器次数过多) | 信息："},
          std::pair{sim::LoginNotice::ServerMissing, "message 操作失败(服务器出错) | 信息："}}) {
        shell.calls.clear();
        Start(WithNotice(notice));
        ASSERT_TRUE(client->ConnectBuiltInZone());
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.calls.size() >= 3; }, 5000));
        EXPECT_EQ(shell.calls, (std::vector<std::string>{"hide", message, "end 4"}));
        EXPECT_TRUE(simulator->FramesWithCommand(kPlayerDetails).empty());
        client.reset();
    }
}

TEST_F(ZoneClientOnSimulator, AClosedConnectionIsOnlyLogged) {
    Start({});
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(simulator->WaitForFrameCount(kPlayerDetails, 1, 5000));
    // Taken after the details request, when the login line is already in the log, so the
    // comparison isolates what the closing adds.
    const Text before = log.Content();
    simulator->CloseZoneConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Content() != before; }, 5000));
    EXPECT_EQ(log.Content(), before + GBK("·与服务器断开连接\r\n\r\n"));
    // The title from the login is the sole shell call: losing the connection shows no message,
    // does not end the program and opens no second connection.
    EXPECT_EQ(shell.calls, std::vector<std::string>{"title"});
    EXPECT_EQ(simulator->Connections().size(), 1u);
}

// However the network joins or cuts the server's writes, every packet of the login's answer is
// handled once, whole: the login reply and the wild monster list that follows it.
struct WriteShape {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
    // no spaces.
    const char* name;
    bool joinWrites;
    int splitWritesInto;
    int writeGapMs;
};

class ZoneClientOnShapedWrites : public ZoneClientOnSimulator,
                                 public testing::WithParamInterface<WriteShape> {};

TEST_P(ZoneClientOnShapedWrites, EveryPacketOfTheLoginAnswerIsHandledWhole) {
    sim::SimulatorOptions options = Options(QStringLiteral("小星星"), false, 5, 25);
    options.joinWrites = GetParam().joinWrites;
    options.splitWritesInto = GetParam().splitWritesInto;
    options.writeGapMs = GetParam().writeGapMs;
    Start(options);
    std::vector<Text> monsterLists;
    // Set before connecting, so that a list arriving right behind the login reply is not missed.
    client->Routes().onWildMonsterList = [&](Text packetText) {
        monsterLists.push_back(std::move(packetText));
    };
    ASSERT_TRUE(client->ConnectBuiltInZone());
    ASSERT_TRUE(simulator->WaitForFrameCount(kPlayerDetails, 1, 5000));
    // The details request answers the login reply and says nothing about the list, which may still
    // be on its way in pieces; hence a second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monsterLists.empty(); }, 5000));

    EXPECT_EQ(shell.title, QStringLiteral("星野王国挂机助手： 小星星[123456]  5  星野银行 （25）"));
    EXPECT_EQ(log.Content(), GBK("·登录成功\r\n\r\n"));
    // A packet may be spread over several writes, so they are joined in order before the search.
    QByteArray sent;
    for (const sim::ZoneWrite& write : simulator->Writes())
        sent.append(write.bytes);
    // Exactly one: a packet put together from pieces must not be delivered a second time.
    ASSERT_EQ(monsterLists.size(), 1u);
    const Bytes list = HexToBytes(monsterLists[0]);
    EXPECT_TRUE(sent.contains(QByteArray(list.data(), static_cast<qsizetype>(list.size()))));
    // Bytes 4 to 7 hold the command, 0x000F0004. The explicit length is needed because the text
    // starts with a zero byte.
    EXPECT_EQ(list.substr(4, 4), std::string("\x00\x0F\x00\x04", 4));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZoneClientOnShapedWrites,
                         testing::Values(WriteShape{"joined", true, 0, 40},
                                         WriteShape{"seven_byte_pieces", false, 7, 40},
                                         WriteShape{"joined_in_pieces", true, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
