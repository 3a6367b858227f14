#pragma once

// The skill candidates of a bag slot (command 0x000B000D): the skills the server offers in place of
// one of the pet's four, as the replacement list shows them.

#include "game/reference_data.h"
#include "util/text.h"

#include <string_view>
#include <vector>

namespace xy {

struct SkillCandidate {
    Text code; // 4 hexadecimal digits as in the packet
    Text name; // SkillName of the code; empty without a row
};

// The candidates in the order of the reply: the count from characters 65-66, each code the 4
// characters from character 59 + 8·i. A count beyond the end of the text gives only the candidates
// the text holds.
std::vector<SkillCandidate> ParseSkillCandidates(std::string_view packetText,
                                                 const ReferenceData& reference);

} // namespace xy
