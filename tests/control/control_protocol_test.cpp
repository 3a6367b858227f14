// The control channel's lines: requests read as the client reads them, answers as it writes them.

#include "control/control_protocol.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace xy::control;
using namespace Qt::StringLiterals;

namespace {

struct RequestCase {
    const char* name;
    const char* line;
    std::optional<RequestKind> kind; // nothing: an error answer
    const char* monster = "";
    const char* skill = "";
};

class RequestLines : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestLines, AreReadOrRefused) {
    const RequestCase& c = GetParam();
    const ParsedRequest parsed = ParseRequest(QByteArray(c.line));
    ASSERT_EQ(parsed.request.has_value(), c.kind.has_value()) << c.line;
    if (!c.kind) {
        EXPECT_FALSE(parsed.error.isEmpty());
        return;
    }
    EXPECT_EQ(parsed.request->kind, *c.kind);
    EXPECT_EQ(parsed.request->monster, QString::fromUtf8(c.monster));
    EXPECT_EQ(parsed.request->skill, QString::fromUtf8(c.skill));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestLines,
    testing::Values(
        RequestCase{"status", R"({"request":"status"})", RequestKind::Status},
        RequestCase{"spaces_and_extra_keys", R"( {"request" : "stop", "extra": 1} )",
                    RequestKind::Stop},
        RequestCase{"show", R"({"request":"show"})", RequestKind::Show},
        RequestCase{"quit", R"({"request":"quit"})", RequestKind::Quit},
        RequestCase{"start", R"({"request":"start"})", RequestKind::Start},
        RequestCase{"start_with_choices", R"({"request":"start","monster":"2","skill":"火球"})",
                    RequestKind::Start, "2", "火球"},
        RequestCase{"monster_not_a_text", R"({"request":"start","monster":2})", std::nullopt},
        RequestCase{"wrong_case", R"({"request":"Status"})", std::nullopt},
        RequestCase{"unknown", R"({"request":"reboot"})", std::nullopt},
        RequestCase{"request_not_a_text", R"({"request":7})", std::nullopt},
        RequestCase{"no_request", R"({})", std::nullopt},
        RequestCase{"array", R"(["status"])", std::nullopt},
        RequestCase{"string", R"("status")", std::nullopt},
        RequestCase{"bare_word", R"(status)", std::nullopt},
        RequestCase{"unclosed", R"({"request":"status")", std::nullopt},
        RequestCase{"empty", "", std::nullopt}, RequestCase{"not_utf8", "\xff\xfe{}", std::nullopt},
        RequestCase{"request_named_twice", R"({"request":"status","request":"quit"})",
                    std::nullopt},
        RequestCase{"monster_named_twice", R"({"request":"start","monster":"1","monster":"2"})",
                    std::nullopt},
        RequestCase{"braces_and_quotes_inside_texts",
                    R"({"request":"start","monster":"a\"},{\"request","skill":"[{"})",
                    RequestKind::Start, "a\"},{\"request", "[{"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(RequestLine, OfAStartCarriesItsChoicesAndEndsTheLine) {
    const QByteArray line = RequestLine({RequestKind::Start, u"2"_s, u"火球"_s});
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    const ParsedRequest parsed = ParseRequest(line.chopped(1));
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->monster, u"2"_s);
    EXPECT_EQ(parsed.request->skill, u"火球"_s);
}

TEST(RequestLine, OverTheLimitIsRefusedThoughItIsValid) {
    QByteArray line = R"({"request":"status","pad":")";
    line += QByteArray(kLongestRequest, 'x') + "\"}";
    EXPECT_FALSE(ParseRequest(line).request);
    EXPECT_EQ(ParseRequest(line).error, u"request too long"_s);
}

TEST(StatusAnswer, SaysUnknownFiguresAsNullAndComesBackWhole) {
    Status status{u"100001"_s, u"logged-in"_s, u"wild"_s, 12, 5400.5, 23, 1840, u"开始刷野"_s};
    const QByteArray line = AnswerLine(StatusAnswer(status));
    EXPECT_EQ(line.count('\n'), 1);
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    EXPECT_TRUE(object.value("ok"_L1).toBool());
    const Status back = StatusFromAnswer(object);
    EXPECT_EQ(back.account, status.account);
    EXPECT_TRUE(back.nickname.isEmpty());
    EXPECT_EQ(back.phase, status.phase);
    EXPECT_EQ(back.loop, status.loop);
    EXPECT_EQ(back.battles, 12);
    EXPECT_DOUBLE_EQ(back.expPerHour, 5400.5);
    EXPECT_EQ(back.level, 23);
    EXPECT_EQ(back.nextLevelSec, 1840);
    EXPECT_EQ(back.lastLog, status.lastLog);
    EXPECT_FALSE(back.battlesPerHour);
    status.battlesPerHour = 81.5;
    EXPECT_EQ(StatusFromAnswer(StatusAnswer(status)).battlesPerHour, 81.5);
    status.nickname = u"星野小勇士"_s;
    EXPECT_EQ(StatusAnswer(status).value("nickname"_L1).toString(), u"星野小勇士"_s);
    EXPECT_EQ(StatusFromAnswer(StatusAnswer(status)).nickname, u"星野小勇士"_s);

    const QJsonObject unknown =
        StatusAnswer(Status{{}, u"signing-in"_s, u"none"_s, 0, 0, {}, {}, {}});
    EXPECT_TRUE(unknown.value("account"_L1).isNull());
    EXPECT_TRUE(unknown.value("nickname"_L1).isNull());
    EXPECT_TRUE(unknown.value("battles_per_hour"_L1).isNull());
    EXPECT_TRUE(unknown.value("level"_L1).isNull());
    EXPECT_TRUE(unknown.value("next_level_s"_L1).isNull());
    EXPECT_FALSE(StatusFromAnswer(unknown).level);
}

} // namespace

namespace {

// A kept sign-in's text travels as the request's cookies, and comes back as it went.
TEST(SignInRequests, CarryTheFilesTextAndNothingElse) {
    Request request;
    request.kind = RequestKind::SignIn;
    request.cookies = u"#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t1900000000\txy_skey\tv\n"_s;
    const ParsedRequest parsed = ParseRequest(RequestLine(request).chopped(1));
    ASSERT_TRUE(parsed.request) << parsed.error.toStdString();
    EXPECT_EQ(parsed.request->kind, RequestKind::SignIn);
    EXPECT_EQ(parsed.request->cookies, request.cookies);
    EXPECT_EQ(ParseRequest(R"({"request":"sign-in"})").error, u"cookies is a text"_s);
    EXPECT_EQ(ParseRequest(R"({"request":"sign-in","cookies":7})").error, u"cookies is a text"_s);
}

TEST(PlanRequests, AreReadAndStartsNameTheOtherLoops) {
    EXPECT_EQ(ParseRequest(R"({"request":"plan-start"})").request->kind, RequestKind::PlanStart);
    EXPECT_EQ(ParseRequest(R"({"request":"plan-stop"})").request->kind, RequestKind::PlanStop);
    const ParsedRequest temple = ParseRequest(R"({"request":"start","temple":2})");
    ASSERT_TRUE(temple.request);
    EXPECT_EQ(temple.request->temple, u"2"_s);
    Request start;
    start.kind = RequestKind::Start;
    start.credit = u"刷体能"_s;
    const ParsedRequest credit = ParseRequest(RequestLine(start).chopped(1));
    ASSERT_TRUE(credit.request);
    EXPECT_EQ(credit.request->credit, u"刷体能"_s);
    EXPECT_TRUE(credit.request->temple.isEmpty());
    EXPECT_FALSE(ParseRequest(R"({"request":"start","temple":"1","credit":"1"})").request);
    EXPECT_FALSE(ParseRequest(R"({"request":"start","credit":[1]})").request);
    // Named but empty: no method, no project, and no wild start either.
    EXPECT_FALSE(ParseRequest(R"({"request":"start","temple":""})").request);
    EXPECT_FALSE(ParseRequest(R"({"request":"start","credit":" "})").request);
}

TEST(StatusAnswer, CarriesTodaysFiguresAndTheSessionsCountsOrNull) {
    Status status;
    EXPECT_TRUE(StatusAnswer(status).value("battles_today"_L1).isNull());
    EXPECT_TRUE(StatusAnswer(status).value("push_failures"_L1).isNull());
    EXPECT_FALSE(StatusFromAnswer(StatusAnswer(status)).reconnections);
    status.experience = 4'000;
    status.battlesToday = 120;
    status.expToday = 98'000;
    status.reconnections = 2;
    status.pushFailures = 1;
    const Status back =
        StatusFromAnswer(QJsonDocument::fromJson(AnswerLine(StatusAnswer(status))).object());
    EXPECT_EQ(back.experience, 4'000);
    EXPECT_EQ(back.battlesToday, 120);
    EXPECT_EQ(back.expToday, 98'000);
    EXPECT_EQ(back.reconnections, 2);
    EXPECT_EQ(back.pushFailures, 1);
}

TEST(StatusAnswer, CarriesThePlanOrNull) {
    Status none;
    EXPECT_TRUE(StatusAnswer(none).value("plan"_L1).isNull());
    Status planned;
    planned.plan = QJsonObject{
        {u"task"_s, 2}, {u"of"_s, 4}, {u"state"_s, u"running"_s}, {u"next_start"_s, QJsonValue()}};
    const QJsonObject answer = QJsonDocument::fromJson(AnswerLine(StatusAnswer(planned))).object();
    EXPECT_EQ(answer.value("plan"_L1).toObject().value("task"_L1).toInt(), 2);
    EXPECT_EQ(StatusFromAnswer(answer).plan, planned.plan);
}

} // namespace

namespace {

TEST(StatusAnswer, CarriesWhenTheLoopLastAdvanced) {
    Status none;
    const QJsonObject empty = StatusAnswer(none);
    EXPECT_TRUE(empty.value("last_progress"_L1).isNull());
    EXPECT_TRUE(empty.value("loop_since"_L1).isNull());
    EXPECT_FALSE(empty.value("suspended"_L1).toBool());

    Status playing;
    playing.lastProgress = QDateTime::fromMSecsSinceEpoch(1'800'000'000'123);
    playing.loopSince = QDateTime::fromMSecsSinceEpoch(1'799'999'000'000);
    playing.suspended = true;
    const QJsonObject answer = QJsonDocument::fromJson(AnswerLine(StatusAnswer(playing))).object();
    EXPECT_TRUE(answer.value("last_progress"_L1).isString());
    const Status back = StatusFromAnswer(answer);
    EXPECT_EQ(back.lastProgress.toMSecsSinceEpoch(), 1'800'000'000'123);
    EXPECT_EQ(back.loopSince.toMSecsSinceEpoch(), 1'799'999'000'000);
    EXPECT_TRUE(back.suspended);
}

} // namespace

namespace {

TEST(StatusAnswer, CarriesTheLastNewsOrNullAndComesBackWhole) {
    Status status;
    EXPECT_TRUE(StatusAnswer(status).value("last_news"_L1).isNull());
    EXPECT_FALSE(StatusFromAnswer(StatusAnswer(status)).lastNews);

    const QDateTime at =
        QDateTime::fromString(u"2027-01-04T08:00:00.250+08:00"_s, Qt::ISODateWithMs);
    status.lastNews =
        StatusNews{u"loop-stopped"_s, u"账号 小勇士（100001）：刷野已停止：达到停止条件"_s, at};
    // Through the line, as another program reads it.
    const QJsonObject answer = QJsonDocument::fromJson(AnswerLine(StatusAnswer(status))).object();
    const QJsonObject news = answer.value("last_news"_L1).toObject();
    EXPECT_EQ(news.value("event"_L1).toString(), u"loop-stopped"_s);
    EXPECT_EQ(news.value("time"_L1).toString(), u"2027-01-04T08:00:00.250+08:00"_s);
    const std::optional<StatusNews> back = StatusFromAnswer(answer).lastNews;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->event, status.lastNews->event);
    EXPECT_EQ(back->text, status.lastNews->text);
    EXPECT_EQ(back->time, at);

    // An event that is no plain word is no news.
    status.lastNews->event = u"loop stopped\n<b>"_s;
    EXPECT_TRUE(StatusAnswer(status).value("last_news"_L1).isNull());
    EXPECT_FALSE(NewsFrom(QJsonObject{{u"event"_s, u"x y"_s}, {u"text"_s, u"t"_s}}));
}

// What could be a secret in a news text never leaves the client, nor passes a reader.
TEST(StatusAnswer, MasksWhatCouldBeASecretInTheNews) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {u"领奖失败：http://game.example/award.php?sid=ab12&key=9f9f"_s,
         u"领奖失败：http://game.example/award.php?***"_s},
        {u"打开 https://a.example/x#token=zz 失败，请重试"_s,
         u"打开 https://a.example/x?*** 失败，请重试"_s},
        {u"推送失败 key=SCT12345abc token: abcdef 密码：hunter2"_s,
         u"推送失败 key=*** token: *** 密码：***"_s},
        {u"Cookie=PHPSESSID=deadbeef; 其余照常"_s, u"Cookie=***; 其余照常"_s},
        {u"令牌 0123456789abcdefABCDEF0123 已失效"_s, u"令牌 *** 已失效"_s},
        // What is no secret stays as it is: the account, counts, times, words.
        {u"账号 小勇士（100001）：第一只宠物火球龙升到了 24 级"_s,
         u"账号 小勇士（100001）：第一只宠物火球龙升到了 24 级"_s},
        {u"今日战斗 1200 场，经验 98000，12:30 起等待游戏开放"_s,
         u"今日战斗 1200 场，经验 98000，12:30 起等待游戏开放"_s},
    };
    for (const auto& c : cases) {
        Status status;
        status.lastNews = StatusNews{u"login-refused"_s, c.text, {}};
        const QJsonObject answer = StatusAnswer(status);
        EXPECT_EQ(answer.value("last_news"_L1).toObject().value("text"_L1).toString(), c.shown)
            << c.text.toStdString();
        // A reader masks again what an older client might have sent as it was.
        QJsonObject unmasked = answer;
        unmasked.insert(u"last_news"_s,
                        QJsonObject{{u"event"_s, u"login-refused"_s}, {u"text"_s, c.text}});
        EXPECT_EQ(StatusFromAnswer(unmasked).lastNews->text, c.shown) << c.text.toStdString();
    }
    // A long text is cut.
    EXPECT_EQ(SafeNewsText(QString(1000, u'字')).size(), kLongestNewsText);
}

} // namespace
