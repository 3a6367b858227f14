#pragma once

// The mini-game award call of credit farming: its address, what its answer says, and the running
// totals it adds to.

#include "util/text.h"

#include <cstdint>
#include <string_view>

namespace xy {

// "http://" + game site + "/cgi-bin/hurdle_game_award?id=" + game id + "&score=10000&type=2" +
// the award query tail. The tail carries the login key: the address is a secret.
Text AwardAddress(std::string_view gameSite, std::string_view gameId,
                  std::string_view awardQueryTail);

// What one award answer gives. An empty or failed answer gives an empty outcome and nothing else.
struct AwardAnswer {
    Text outcome; // GBK, between "<![CDATA[" and "]]>"
    std::int32_t money = 0;
    std::int32_t stamina = 0; // <power>
    std::int32_t credits = 0; // <exp>
    std::int32_t intellect = 0;
    std::int32_t charm = 0;

    // The outcome is "成功获得奖励".
    bool Succeeded() const;
};

// Reads the answer, already converted to GBK; markers are found in any letter case.
AwardAnswer ParseAwardAnswer(std::string_view gbkAnswer);

// A leading decimal integer: blanks skipped, an optional sign, then digits up to the first other
// character. No digits give 0; values beyond 32 bits stop at the nearest bound.
std::int32_t AwardNumber(std::string_view text);

// The totals earned since the program started, never reset. Adding stops at the bounds of a
// signed 32-bit integer instead of wrapping round.
struct CreditTotals {
    std::int32_t money = 0;
    std::int32_t credits = 0;
    std::int32_t stamina = 0;
    std::int32_t intellect = 0;
    std::int32_t charm = 0;

    void Add(const AwardAnswer& answer);
};

} // namespace xy
