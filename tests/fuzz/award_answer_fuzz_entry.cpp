#include "award_answer_fuzz_entry.h"

#include "auto/award_answer.h"
#include "util/gbk.h"
#include "util/text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace xy::fuzz {

namespace {

std::int32_t ClampedSum(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        a + b, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string Check(std::string_view gbkAnswer) {
    const AwardAnswer answer = ParseAwardAnswer(gbkAnswer);
    // The outcome is a piece of the answer, never made up.
    if (!answer.outcome.empty() && gbkAnswer.find(answer.outcome) == std::string_view::npos)
        return "outcome not in the answer";
    if (answer.Succeeded() && answer.outcome.empty())
        return "an empty outcome succeeded";
    // Totals stop at the bounds, whatever the answers say.
    const AwardAmounts& one = answer.amounts;
    AwardAmounts totals;
    totals.Add(one);
    totals.Add(one);
    if (totals.money != ClampedSum(one.money, one.money) ||
        totals.credits != ClampedSum(one.credits, one.credits) ||
        totals.stamina != ClampedSum(one.stamina, one.stamina) ||
        totals.intellect != ClampedSum(one.intellect, one.intellect) ||
        totals.charm != ClampedSum(one.charm, one.charm))
        return "totals wrapped round";
    return {};
}

} // namespace

std::string RunAwardAnswerInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // As credit farming reads a body: up to its first NUL, then from UTF-8 to GBK.
    if (std::string failed = Check(GbkFromUtf8(TextFromBytes(bytes))); !failed.empty())
        return failed;
    return Check(bytes);
}

} // namespace xy::fuzz
