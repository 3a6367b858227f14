#pragma once

// The pet bag list (command 0x000B0069): six pet records read from fixed positions of the packet
// text, with their names, experience and skill names looked up in the reference data.

#include "game/records.h"
#include "game/reference_data.h"

#include <string_view>

namespace xy {

// The fields of a pet record that a list sets, each from one text of the packet.
enum class PetField { Number, Level, Experience, StatPair, Gender, Skills };

// Sets one field of the pet from its decimal (or, for the gender and the skills, raw) text:
//   Number     the number padded to 3 digits, and the name from the reference data;
//   Level      the level;
//   Experience the experience within the level: experience to go = level experience − value
//              (negative when the server counts more; each figure stops at the bounds of 32
//              bits), "满级" in both fields when the level has no row (level 100);
//   StatPair   the pair as given;
//   Gender     "雄♂" for "1", else "雌♀";
//   Skills     code, PP and name of the first skillCount (at most 4) skills of the 32-character
//              skill field.
// An empty value (a field beyond the end of the text, or not hexadecimal) leaves the field empty;
// the experience also stays empty while the level is.
void SetPetField(PetRecord& pet, PetField field, std::string_view value,
                 const ReferenceData& reference, int skillCount = 0);

// The bag of a list text: six records (those beyond the count empty), or no records at all when
// the count is 7 or more. A count digit "A" to "F" counts as 0. A text that ends inside a pet
// leaves that pet's missing fields empty.
PetBag ParsePetBagList(std::string_view packetText, const ReferenceData& reference);

} // namespace xy
