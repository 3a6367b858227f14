/*
 * Walks the reply entry by entry, pairing each skill code with its name, and stops at the
 * announced count or where the text runs out.
 */
#include "skill_candidate_packets.h"

#include "net/packet_codec.h"

namespace xy {

std::vector<SkillCandidate> ParseSkillCandidates(std::string_view packetText,
                                                 const ReferenceData& reference) {
    Text countHex = TextField(packetText, 65, 2);
    const Text count = ConvertRadix(countHex, 16, 10);
    const int total = count.empty() ? 0 : std::stoi(count); // two hex digits: at most 255
    std::vector<SkillCandidate> candidates;
    for (int i = 1; i <= total; ++i) {
        // Entries are 8 characters apart, the first at 67, right behind the count.
        Text code = TextField(packetText, 59 + 8 * i, 4);
        if (code.size() < 4)
            break;
        // The lookup has to come before code is moved from.
        Text name = reference.SkillName(code);
        candidates.push_back({std::move(code), std::move(name)});
    }
    return candidates;
}

} // namespace xy
