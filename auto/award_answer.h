#pragma once

// The mini-game award call of credit farming: its address, what its answer says, and the running
// totals it adds to.

#include "game/award_amounts.h"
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
    Text outcome;         // GBK, between "<![CDATA[" and "]]>"
    AwardAmounts amounts; // credits from <exp>, stamina from <power>

    // The outcome is "成功获得奖励".
    bool Succeeded() const;
};

// Reads the answer, already converted to GBK; markers are found in any letter case.
AwardAnswer ParseAwardAnswer(std::string_view gbkAnswer);

// A leading decimal integer: blanks skipped, an optional sign, then digits up to the first other
// character. No digits give 0; values beyond 32 bits stop at the nearest bound.
std::int32_t AwardNumber(std::string_view text);

// The totals earned since the program started, never reset.
using CreditTotals = AwardAmounts;

} // namespace xy
