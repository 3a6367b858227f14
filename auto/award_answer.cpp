/*
 * Builds the address of the award call and reads its answer into an outcome text and amounts.
 * ParseAwardAnswer cuts each field out by its markers and passes the amounts through AwardNumber,
 * where text without digits becomes 0 and not an error.
 */
#include "award_answer.h"

#include "util/gbk.h"

#include <algorithm>
#include <limits>

namespace xy {

namespace {

constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();

std::int32_t Clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp(value, kLowest, kHighest));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

Text AwardAddress(std::string_view gameSite, std::string_view gameId,
                  std::string_view awardQueryTail) {
    return ConcatTexts("http://", gameSite, "/cgi-bin/hurdle_game_award?id=", gameId,
                       "&score=10000&type=2", awardQueryTail);
}

bool AwardAnswer::Succeeded() const {
    return outcome == GBK("成功获得奖励");
}

// "-12abc" gives -12; "- 5" gives 0, because a blank after the sign ends the number.
std::int32_t AwardNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Held at 2147483648 at most, one past the upper bound, so that "-2147483648" stays exact
    // while "2147483648" becomes 2147483647. The 64-bit type leaves room for the multiplication
    // before the cut.
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Past the bound every further digit only keeps it there.
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), kHighest + 1);
    }
    return Clamped(negative ? -value : value);
}

// The amounts are read whatever the outcome says; a caller that cares asks Succeeded.
AwardAnswer ParseAwardAnswer(std::string_view gbkAnswer) {
    AwardAnswer answer;
    answer.outcome = TextBetween(gbkAnswer, "<![CDATA[", "]]>");
    answer.amounts.money = AwardNumber(TextBetween(gbkAnswer, "<money>", "</money>"));
    answer.amounts.stamina = AwardNumber(TextBetween(gbkAnswer, "<power>", "</power>"));
    answer.amounts.credits = AwardNumber(TextBetween(gbkAnswer, "<exp>", "</exp>"));
    answer.amounts.intellect = AwardNumber(TextBetween(gbkAnswer, "<intellect>", "</intellect>"));
    answer.amounts.charm = AwardNumber(TextBetween(gbkAnswer, "<charm>", "</charm>"));
    return answer;
}

} // namespace xy
