#include "login_reply_texts.h"
#include "session/zone_login_reply.h"
#include "tests/session/fake_shell.h"
#include "tests/support/news_recorder.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;

namespace {

// A packet and the fields expected from it. The map appears twice, as four hex digits and in
// decimal: 0174 and 372 are the same map.
struct ParseCase {
    std::string name;
    Text packet;
    bool vip;
    Text nickname; // GBK
    Text titleNumber;
    Text mapCode;
    Text mapNumber;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ParseCase> ParseCases() {
    // Packets are hex text, so cuts count digits. Cutting at 76 leaves xy of xyz, so the nickname
    // starts at digit 72, behind title and map, which are still read. Cutting at 100 loses the VIP
    // digit, and vip is then false although the reply was built with '1'. The nickname with a zero
    // byte needs its explicit length, or it would end at ab before reaching the builder.
    return {
        {"VIP digit 1", LoginReplyText(GBK("小星星"), '1', 5, 25), true, GBK("小星星"), "5", "0019",
         "25"},
        {"VIP digit 0", LoginReplyText(GBK("小星星"), '0', 5, 25), false, GBK("小星星"), "5",
         "0019", "25"},
        {"any digit but 0 is VIP", LoginReplyText("a", 'F', 300, 372), true, "a", "300", "0174",
         "372"},
        {"14-byte nickname without a zero byte", LoginReplyText("ABCDEFGHIJKLMN", '0', 0, 1), false,
         "ABCDEFGHIJKLMN", "0", "0001", "1"},
        {"nickname stops at the first zero byte",
         LoginReplyText(std::string("ab\0cd", 5), '0', 1, 1), false, "ab", "1", "0001", "1"},
        {"a reply ending before the VIP digit", LoginReplyText("x", '1', 7, 72).substr(0, 100),
         false, "x", "7", "0048", "72"},
        {"a reply ending inside the nickname", LoginReplyText("xyz", '1', 7, 72).substr(0, 76),
         false, "xy", "7", "0048", "72"},
        // An absent number converts to "0", as every number field does.
        {"a reply ending before the title", "9527000000030001", false, "", "0", "", "0"},
    };
}

class ParseReply : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseReply, ReadsTheFields) {
    const ParseCase& c = GetParam();
    const ZoneLoginReply reply = ParseZoneLoginReply(c.packet);
    // A packet without a notice counts as a success, however short: the last case has just 8
    // bytes.
    EXPECT_EQ(reply.outcome, LoginOutcome::Success);
    EXPECT_EQ(reply.vip, c.vip);
    EXPECT_EQ(reply.nickname, c.nickname);
    EXPECT_EQ(reply.titleNumber, c.titleNumber);
    EXPECT_EQ(reply.mapCode, c.mapCode);
    EXPECT_EQ(reply.mapNumber, c.mapNumber);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseReply, testing::ValuesIn(ParseCases()));

TEST(ZoneLoginReply, NoticesAreCheckedInTheirOrder) {
    EXPECT_EQ(ParseZoneLoginReply(LoginNoticeText(kTooFrequentHex)).outcome,
              LoginOutcome::TooFrequent);
    EXPECT_EQ(ParseZoneLoginReply(LoginNoticeText(kRoomFullHex)).outcome, LoginOutcome::RoomFull);
    EXPECT_EQ(ParseZoneLoginReply(LoginNoticeText(kServerMissingHex)).outcome,
              LoginOutcome::ServerMissing);
    // Two notices in one packet: the order of the checks decides, not the position. Room full wins
    // over server missing although it stands behind it.
    EXPECT_EQ(
        ParseZoneLoginReply(ConcatTexts(LoginNoticeText(kServerMissingHex), kRoomFullHex)).outcome,
        LoginOutcome::RoomFull);
    // Too frequent wins over room full in the same way, which puts it first of the three.
    EXPECT_EQ(
        ParseZoneLoginReply(ConcatTexts(LoginNoticeText(kRoomFullHex), kTooFrequentHex)).outcome,
        LoginOutcome::TooFrequent);
}

// Two blanks stand on each side of the title number and one before the full-width parenthesis.
TEST(ZoneLoginReply, MainWindowTitleHasItsFixedSpacing) {
    EXPECT_EQ(MainWindowTitle(GBK("小星星"), "123456", "5", GBK("星野银行"), "25"),
              GBK("星野王国挂机助手： 小星星[123456]  5  星野银行 （25）"));
}

// The login reply with a fresh run, a recording window and the wire in a buffer.
class HandleReply : public testing::Test {
protected:
    // Profile and scene are left unset, so whatever a test finds in them came from the reply.
    void SetUp() override {
        ctx.reference.LoadReferenceData(ReferenceText());
        ctx.session.Replace({.loginKey = "00",
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        wire.open(QIODevice::WriteOnly);
        ctx.sender.SetConnection(&wire);
    }

    // Builds the target anew for each packet. Alternates and flags must be set before the call;
    // reconnects and timer starts are merely recorded, so no connection is opened and no timer
    // runs.
    void Handle(const Text& packet) {
        const ZoneLoginTarget target{
            .ctx = ctx,
            .log = log,
            .shell = shell,
            .alternateZones = alternates,
            .connectZone = [this](const Text& zone) { reconnects.push_back(zone); },
            .startOnlineTimer = [this] { ++timerStarts; },
        };
        OnZoneLoginReply(target, packet);
    }

    RunContext ctx;
    StatusLog log;
    FakeShell shell;
    QBuffer wire;
    // Input for the handler, in the order in which it counts them.
    std::vector<Text> alternates;
    // Zone texts handed to connectZone, in call order.
    std::vector<Text> reconnects;
    // A count instead of a flag, so that a second start would be noticed.
    int timerStarts = 0;
};

// The VIP digit of the reply with the automation flag before and after it is handled.
struct VipCase {
    char digit;
    int flagBefore;
    Text logLine;
    int flagAfter;
};

class LoginSuccess : public HandleReply, public testing::WithParamInterface<VipCase> {};

TEST_P(LoginSuccess, FillsTheRecordsSetsTheTitleAndAsksForTheDetails) {
    // Set beforehand, to see whether the reply overwrites an earlier value.
    ctx.automation.vip = GetParam().flagBefore;
    Handle(LoginReplyText(GBK("小星星"), GetParam().digit, 5, 25));

    EXPECT_EQ(log.Content(), GetParam().logLine);
    EXPECT_EQ(ctx.automation.vip.load(), GetParam().flagAfter);
    EXPECT_EQ(ctx.profile.Get().nickname, GBK("小星星"));
    EXPECT_EQ(ctx.profile.Get().titleNumber, "5");
    const SceneRecord scene = ctx.scene.Get();
    EXPECT_EQ(scene.mapCode, "0019");
    EXPECT_EQ(scene.mapNumber, "25");
    EXPECT_EQ(scene.mapName, GBK("星野银行"));
    EXPECT_EQ(shell.calls, std::vector<std::string>{"title"});
    EXPECT_EQ(shell.title, QStringLiteral("星野王国挂机助手： 小星星[123456]  5  星野银行 （25）"));
    // The wire holds the details request and nothing else; for the online time the handler just
    // starts the timer.
    EXPECT_EQ(wire.data(), QByteArray::fromHex("95270000000300150001E2400000001C000000040001E240"));
    EXPECT_EQ(timerStarts, 1);
    EXPECT_TRUE(reconnects.empty());
}

// The last case is the subtle one: a reply with digit 0 logs a plain login but leaves a flag of 1
// standing.
INSTANTIATE_TEST_SUITE_P(Vip, LoginSuccess,
                         testing::Values(VipCase{'1', 0, GBK("·登录成功-vip\r\n\r\n"), 1},
                                         VipCase{'0', 0, GBK("·登录成功\r\n\r\n"), 0},
                                         VipCase{'0', 1, GBK("·登录成功\r\n\r\n"), 1}));

struct NoticeCase {
    std::string name;
    Text packet;
    // How many alternates to offer; the test names them alt1, alt2 and so on.
    int alternates;
    std::vector<std::string> shellCalls;
    Text logContent;
    std::vector<Text> reconnects;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<NoticeCase> NoticeCases() {
    const Text roomFullLine = GBK("·房间已满，正在重新尝试\r\n\r\n");
    return {
        {"too frequent",
         LoginNoticeText(kTooFrequentHex),
         3,
         {"hide", "message 操作失败(进入服务武器次数过多) | 信息：", "end 4"},
         "",
         {}},
        {"server missing",
         LoginNoticeText(kServerMissingHex),
         3,
         {"hide", "message 操作失败(服务器出错) | 信息：", "end 4"},
         "",
         {}},
        {"room full with three alternates",
         LoginNoticeText(kRoomFullHex),
         3,
         {},
         roomFullLine,
         {"alt3"}},
        {"room full with four alternates",
         LoginNoticeText(kRoomFullHex),
         4,
         {},
         roomFullLine,
         {"alt3"}},
        {"room full with two alternates", LoginNoticeText(kRoomFullHex), 2, {}, roomFullLine, {}},
        {"room full with none", LoginNoticeText(kRoomFullHex), 0, {}, roomFullLine, {}},
        {"room full and server missing is room full only",
         ConcatTexts(LoginNoticeText(kServerMissingHex), kRoomFullHex),
         3,
         {},
         roomFullLine,
         {"alt3"}},
    };
}

class LoginNotice : public HandleReply, public testing::WithParamInterface<NoticeCase> {};

TEST_P(LoginNotice, EndsTheProgramOrTriesTheThirdAlternate) {
    const NoticeCase& c = GetParam();
    // Counting from 1 makes the name match the position, so "alt3" is the third entry.
    for (int i = 1; i <= c.alternates; ++i)
        alternates.push_back("alt" + std::to_string(i));
    Handle(c.packet);
    EXPECT_EQ(shell.calls, c.shellCalls);
    EXPECT_EQ(log.Content(), c.logContent);
    EXPECT_EQ(reconnects, c.reconnects);
    // No notice may lead to a request, a running timer or a changed scene; the map code is still
    // empty as in a fresh run.
    EXPECT_EQ(wire.data(), QByteArray());
    EXPECT_EQ(timerStarts, 0);
    EXPECT_EQ(ctx.scene.Get().mapCode, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginNotice, testing::ValuesIn(NoticeCases()));

TEST_F(HandleReply, ARefusedLoginIsToldBeforeTheMessageThatMayWaitForAClick) {
    // What the player away from the machine hears of, and how far the client had got by then.
    std::vector<std::size_t> shellCallsBefore;
    test::NewsRecorder news(
        [&](const PlayerNews&) { shellCallsBefore.push_back(shell.calls.size()); });
    ctx.news.store(&news);
    Handle(LoginNoticeText(kTooFrequentHex));
    Handle(LoginNoticeText(kRoomFullHex)); // another zone is tried: no news
    Handle(LoginNoticeText(kServerMissingHex));
    ctx.news.store(nullptr);
    ASSERT_EQ(news.Told().size(), 2u);
    for (const PlayerNews& told : news.Told()) {
        EXPECT_EQ(told.event, QStringLiteral("login-refused"));
        EXPECT_TRUE(told.reason.isEmpty());
    }
    EXPECT_TRUE(news.Told()[0].text.contains(QStringLiteral("进入服务武器次数过多")));
    EXPECT_TRUE(news.Told()[1].text.contains(QStringLiteral("服务器出错")));
    EXPECT_EQ(shellCallsBefore[0], 0u);
}

} // namespace
