#include "pet_bag_packets.h"

#include "net/packet_codec.h"
#include "util/gbk.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace xy {

namespace {

constexpr int kBagSlots = 6;
constexpr int kFirstEntry = 59;       // character of the first pet entry
constexpr int kEntryCharacters = 168; // an entry with one skill (or none)
constexpr int kSkillCharacters = 8;   // each further skill
constexpr int kSkillField = 32;       // characters of the skill field, whatever the count

// A field that the text holds whole; a field cut by the end of the text is no field.
Text WholeField(std::string_view text, int pos, int count) {
    Text field = TextField(text, pos, count);
    if (field.size() < static_cast<std::size_t>(count))
        field.clear();
    return field;
}

Text Decimal(std::string_view text, int pos, int count) {
    Text hex = WholeField(text, pos, count);
    return hex.empty() ? hex : ConvertRadix(hex, 16, 10);
}

// A digit read the way the game's own client reads it: "0"-"9" is its value, anything else 0.
int DigitValue(std::string_view packetText, int pos) {
    const Text digit = TextField(packetText, pos, 1);
    return digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9' ? digit[0] - '0' : 0;
}

// The leading integer of a text, 0 when it has none (the experience table may come from the
// player's own file). Experience is at most a 32-bit figure in the game: beyond that it stops at
// the bound, so that the difference of two figures always fits.
long long LeadingInteger(std::string_view text) {
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::uint32_t>::max());
}

} // namespace

void SetPetField(PetRecord& pet, PetField field, std::string_view value,
                 const ReferenceData& reference, int skillCount) {
    if (value.empty())
        return;
    switch (field) {
    case PetField::Number:
        pet.number = PadWithZeros(value, 3);
        pet.name = reference.PetName(pet.number);
        return;
    case PetField::Level:
        pet.level = Text(value);
        return;
    case PetField::Experience: {
        if (pet.level.empty())
            return;
        const Text levelExperience = reference.LevelExperience(pet.level);
        if (levelExperience.empty()) {
            pet.experienceToGo = GBK("满级");
            pet.levelExperience = GBK("满级");
            return;
        }
        const long long toGo = LeadingInteger(levelExperience) - LeadingInteger(value);
        pet.levelExperience = levelExperience;
        pet.experienceToGo = std::to_string(toGo);
        return;
    }
    case PetField::StatPair:
        pet.statPair = Text(value);
        return;
    case PetField::Gender:
        pet.gender = value == "1" ? GBK("雄♂") : GBK("雌♀");
        return;
    case PetField::Skills:
        for (int j = 1; j <= std::min(skillCount, 4); ++j) {
            const auto at = static_cast<std::size_t>(j - 1);
            pet.skillCodes[at] = WholeField(value, 8 * j - 7, 4);
            pet.skillPp[at] = Decimal(value, 8 * j - 3, 2);
            pet.skillNames[at] =
                pet.skillCodes[at].empty() ? Text() : reference.SkillName(pet.skillCodes[at]);
        }
        return;
    }
}

PetBag ParsePetBagList(std::string_view packetText, const ReferenceData& reference) {
    PetBag bag;
    const int count = DigitValue(packetText, 58);
    if (count > kBagSlots)
        return bag;
    bag.count = count;
    bag.pets.resize(kBagSlots);
    int entry = kFirstEntry;
    for (int i = 0; i < count; ++i) {
        PetRecord& pet = bag.pets[static_cast<std::size_t>(i)];
        SetPetField(pet, PetField::Number, Decimal(packetText, entry + 46, 4), reference);
        SetPetField(pet, PetField::Level, Decimal(packetText, entry + 50, 2), reference);
        SetPetField(pet, PetField::Experience, Decimal(packetText, entry + 52, 8), reference);
        const Text first = Decimal(packetText, entry + 112, 4);
        const Text second = Decimal(packetText, entry + 88, 4);
        if (!first.empty() && !second.empty())
            SetPetField(pet, PetField::StatPair, ConcatTexts(first, "\\", second), reference);
        SetPetField(pet, PetField::Gender, WholeField(packetText, entry + 63, 1), reference);
        const int skillCount = DigitValue(packetText, entry + 143);
        SetPetField(pet, PetField::Skills, TextField(packetText, entry + 144, kSkillField),
                    reference, skillCount);
        // An entry without skills is as long as one with a single skill.
        entry += kEntryCharacters + kSkillCharacters * std::max(skillCount - 1, 0);
    }
    return bag;
}

} // namespace xy
