// The control channel's lines: requests read as the client reads them, answers as it writes them.

#include "control/control_protocol.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace xy::control;
using namespace Qt::StringLiterals;

namespace {

// Checks the control channel's text form in both directions. Request lines go through
// ParseRequest, and those written by RequestLine are read back by it. Statuses go through
// StatusAnswer, in most cases also through AnswerLine and a JSON parse, and return by
// StatusFromAnswer. A refused line comes back without a request and with an error text, while a
// figure nobody knows travels as JSON null. RequestLine ends its line with a newline that the
// tests cut off before parsing, because the newline separates lines and is no part of the request.
// No state is shared between the tests.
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
    // Has to stop the test on a mismatch: the lines below dereference the request whenever the row
    // expects one.
    ASSERT_EQ(parsed.request.has_value(), c.kind.has_value()) << c.line;
    if (!c.kind) {
        EXPECT_FALSE(parsed.error.isEmpty());
        return;
    }
    EXPECT_EQ(parsed.request->kind, *c.kind);
    // Rows that name no choice keep the empty default, so this also checks that an absent key is
    // read as an empty text.
    EXPECT_EQ(parsed.request->monster, QString::fromUtf8(c.monster));
    EXPECT_EQ(parsed.request->skill, QString::fromUtf8(c.skill));
}

// A row's name becomes part of the test's name, so it needs to be unique and made of letters,
// digits and underscores. An unknown key is ignored, but a known key given twice is refused, so
// that no two readers can disagree about which value counts. The last row puts braces, quotes and
// the word request inside the texts: a search for repeated keys must not take them for structure,
// and the line stays a valid start.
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
    // One newline in all, at the end. Another one inside would make a reader that splits at
    // newlines see two requests.
    EXPECT_EQ(line.count('\n'), 1);
    // Takes off the newline just checked, leaving the bare JSON object.
    const ParsedRequest parsed = ParseRequest(line.chopped(1));
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->monster, u"2"_s);
    EXPECT_EQ(parsed.request->skill, u"火球"_s);
}

TEST(RequestLine, OverTheLimitIsRefusedThoughItIsValid) {
    // An extra key alone is no reason to refuse a line, as spaces_and_extra_keys shows, so only
    // the length can be at fault here.
    QByteArray line = R"({"request":"status","pad":")";
    // The padding by itself is kLongestRequest bytes long. With the JSON around it the line is
    // over the limit whatever value that constant has.
    line += QByteArray(kLongestRequest, 'x') + "\"}";
    EXPECT_FALSE(ParseRequest(line).request);
    EXPECT_EQ(ParseRequest(line).error, u"request too long"_s);
}

TEST(StatusAnswer, SaysUnknownFiguresAsNullAndComesBackWhole) {
    // Filled by position: account, phase, loop, battles, experience per hour, level, seconds to
    // the next level, last log. The nickname and the battles per hour are not in this list and
    // stay unset, which the checks below rely on.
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
    // Left unset above, so it has to come back without a value after the trip through the text.
    EXPECT_FALSE(back.battlesPerHour);
    status.battlesPerHour = 81.5;
    // Hands the object straight back without writing it as text. That is enough here, as only the
    // mapping between field and key is in question.
    EXPECT_EQ(StatusFromAnswer(StatusAnswer(status)).battlesPerHour, 81.5);
    status.nickname = u"星野小勇士"_s;
    EXPECT_EQ(StatusAnswer(status).value("nickname"_L1).toString(), u"星野小勇士"_s);
    EXPECT_EQ(StatusFromAnswer(StatusAnswer(status)).nickname, u"星野小勇士"_s);

    // Knows only its phase and its loop. Zero battles and zero experience are given as figures,
    // while the empty account, the level and the time to the next level are unknown and have to be
    // null.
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
    // Holds tabs and ends in a newline of its own. Both have to be escaped in the JSON, or the
    // request would no longer be a single line. The chop below takes only the newline that ends
    // the line, so the text's own one must survive.
    request.cookies = u"#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t1900000000\txy_skey\tv\n"_s;
    const ParsedRequest parsed = ParseRequest(RequestLine(request).chopped(1));
    ASSERT_TRUE(parsed.request) << parsed.error.toStdString();
    EXPECT_EQ(parsed.request->kind, RequestKind::SignIn);
    EXPECT_EQ(parsed.request->cookies, request.cookies);
    // A missing text and one of the wrong type get the same error, so a sign-in without cookies
    // never passes as a request.
    EXPECT_EQ(ParseRequest(R"({"request":"sign-in"})").error, u"cookies is a text"_s);
    EXPECT_EQ(ParseRequest(R"({"request":"sign-in","cookies":7})").error, u"cookies is a text"_s);
}

TEST(PlanRequests, AreReadAndStartsNameTheOtherLoops) {
    EXPECT_EQ(ParseRequest(R"({"request":"plan-start"})").request->kind, RequestKind::PlanStart);
    EXPECT_EQ(ParseRequest(R"({"request":"plan-stop"})").request->kind, RequestKind::PlanStop);
    // The temple may be a number and is read as its text, so 2 becomes "2". The monster is
    // stricter: monster_not_a_text in the table above refuses the same 2.
    const ParsedRequest temple = ParseRequest(R"({"request":"start","temple":2})");
    ASSERT_TRUE(temple.request);
    EXPECT_EQ(temple.request->temple, u"2"_s);
    Request start;
    start.kind = RequestKind::Start;
    start.credit = u"刷体能"_s;
    const ParsedRequest credit = ParseRequest(RequestLine(start).chopped(1));
    ASSERT_TRUE(credit.request);
    EXPECT_EQ(credit.request->credit, u"刷体能"_s);
    // A choice that was not made stays empty, so the receiver can tell which loop a start asks
    // for.
    EXPECT_TRUE(credit.request->temple.isEmpty());
    // A start names one loop at most, so two choices together are refused even though each is a
    // text.
    EXPECT_FALSE(ParseRequest(R"({"request":"start","temple":"1","credit":"1"})").request);
    EXPECT_FALSE(ParseRequest(R"({"request":"start","credit":[1]})").request);
    // Named but empty: no method, no project, and no wild start either.
    EXPECT_FALSE(ParseRequest(R"({"request":"start","temple":""})").request);
    // A lone space counts as empty too.
    EXPECT_FALSE(ParseRequest(R"({"request":"start","credit":" "})").request);
}

TEST(StatusAnswer, CarriesTodaysFiguresAndTheSessionsCountsOrNull) {
    Status status;
    EXPECT_TRUE(StatusAnswer(status).value("battles_today"_L1).isNull());
    EXPECT_TRUE(StatusAnswer(status).value("push_failures"_L1).isNull());
    // Null is read back as no value, so an unknown count is not mistaken for a count of zero.
    EXPECT_FALSE(StatusFromAnswer(StatusAnswer(status)).reconnections);
    status.experience = 4'000;
    status.battlesToday = 120;
    status.expToday = 98'000;
    status.reconnections = 2;
    status.pushFailures = 1;
    // Goes through the written line and a JSON parse, as an answer does between two processes, so
    // the figures have to survive as text.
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
    // The null inside the plan is part of it. The comparison at the end fails if the key is
    // dropped on the way, since a key holding null differs from a missing key.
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
    // The odd 123 milliseconds are there on purpose: a time written in whole seconds would come
    // back as ...000 and fail the comparison below.
    playing.lastProgress = QDateTime::fromMSecsSinceEpoch(1'800'000'000'123);
    playing.loopSince = QDateTime::fromMSecsSinceEpoch(1'799'999'000'000);
    playing.suspended = true;
    const QJsonObject answer = QJsonDocument::fromJson(AnswerLine(StatusAnswer(playing))).object();
    // The time travels as a text, not as a number of milliseconds.
    EXPECT_TRUE(answer.value("last_progress"_L1).isString());
    const Status back = StatusFromAnswer(answer);
    EXPECT_EQ(back.lastProgress.toMSecsSinceEpoch(), 1'800'000'000'123);
    EXPECT_EQ(back.loopSince.toMSecsSinceEpoch(), 1'799'999'000'000);
    EXPECT_TRUE(back.suspended);
}

} // namespace
