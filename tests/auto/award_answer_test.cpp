// The award call's address and what its answers give.

#include "auto/award_answer.h"
#include "util/gbk.h"

#include <gtest/gtest.h>

#include <limits>

using namespace xy;

namespace {

TEST(AwardAddress, CarriesTheGameTheFixedScoreAndTheQueryTail) {
    // The id is the second argument, while score and type are constant. The tail is appended as it
    // stands, so it must bring its own leading ampersand.
    EXPECT_EQ(AwardAddress("game.example:8080", "2017", "&angel_uin=123456&angel_key=K"),
              "http://game.example:8080/cgi-bin/hurdle_game_award?id=2017&score=10000&type=2"
              "&angel_uin=123456&angel_key=K");
}

struct AnswerCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* utf8Answer;
    const char* outcome;
    bool succeeded;
    // This order is not that of the answer's elements: exp fills credits and power fills stamina.
    // In the Success case power 1 and exp 3 therefore appear as 3, 1.
    std::int32_t money, credits, stamina, intellect, charm;
};

class AwardAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(AwardAnswers, ReadTheOutcomeAndTheFiveItems) {
    const AnswerCase& c = GetParam();
    // The table is in UTF-8 for reading, but the parser works on GBK bytes, so both the answer and
    // the expected outcome are converted.
    const AwardAnswer answer = ParseAwardAnswer(GbkFromUtf8(c.utf8Answer));
    EXPECT_EQ(answer.outcome, GbkFromUtf8(c.outcome));
    EXPECT_EQ(answer.Succeeded(), c.succeeded);
    EXPECT_EQ(answer.amounts.money, c.money);
    EXPECT_EQ(answer.amounts.credits, c.credits);
    EXPECT_EQ(answer.amounts.stamina, c.stamina);
    EXPECT_EQ(answer.amounts.intellect, c.intellect);
    EXPECT_EQ(answer.amounts.charm, c.charm);
}

// Missing elements count as 0 and the msg wrapper is optional. Numbers may have a leading blank or
// sign and end at the first other character, so " 12abc" gives 12 and "lots" gives 0. Values
// outside 32 bits stop at the nearest bound: -2147483649, one below the minimum, gives the
// minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, AwardAnswers,
    testing::Values(
        AnswerCase{"Success",
                   "<result><msg><![CDATA[成功获得奖励]]></msg><money>50</money><power>1</power>"
                   "<exp>3</exp><intellect>4</intellect><charm>5</charm></result>",
                   "成功获得奖励", true, 50, 3, 1, 4, 5},
        AnswerCase{"MarkersInAnyCase",
                   "<MSG><![cdata[成功获得奖励]]></MSG><Money>7</Money><EXP>-2</EXP>",
                   "成功获得奖励", true, 7, -2, 0, 0, 0},
        // A failure still counts its items; the caller renews the login as well.
        AnswerCase{"FailureWithItems",
                   "<![CDATA[登录态失效，请重新登录]]><money>9</money><charm>+3</charm>",
                   "登录态失效，请重新登录", false, 9, 0, 0, 0, 3},
        AnswerCase{"Empty", "", "", false, 0, 0, 0, 0, 0},
        AnswerCase{"NotANumber", "<money>lots</money><exp> 12abc</exp><power></power>", "", false,
                   0, 12, 0, 0, 0},
        AnswerCase{"BeyondThirtyTwoBits",
                   "<money>99999999999999999999</money><exp>-2147483649</exp>", "", false,
                   std::numeric_limits<std::int32_t>::max(),
                   std::numeric_limits<std::int32_t>::min(), 0, 0, 0}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(CreditTotals, AddEveryItemToItsTotalAndStopAtTheBounds) {
    CreditTotals totals;
    totals.Add({.money = 50, .credits = 2, .stamina = 3, .intellect = 1, .charm = 4});
    // Negative amounts are subtracted: charm goes from 4 back to 0.
    totals.Add({.money = 50, .credits = 1, .stamina = 0, .intellect = 0, .charm = -4});
    EXPECT_EQ(totals.money, 100);
    EXPECT_EQ(totals.credits, 3);
    EXPECT_EQ(totals.stamina, 3);
    EXPECT_EQ(totals.intellect, 1);
    EXPECT_EQ(totals.charm, 0);

    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // The earlier totals still count. Money is at 100, so this call already reaches the upper
    // bound; credits go from 3 to -2147483645, still in range, and only the next call hits the
    // lower bound.
    totals.Add({.money = kMax, .credits = kMin, .stamina = 0, .intellect = 0, .charm = 0});
    totals.Add({.money = kMax, .credits = kMin, .stamina = 0, .intellect = 0, .charm = 0});
    EXPECT_EQ(totals.money, kMax);
    EXPECT_EQ(totals.credits, kMin);
}

} // namespace
