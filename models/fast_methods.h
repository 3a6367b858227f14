#pragma once

// The four fixed methods of fast levelling in the temples, as the list 组件_高速_代刷 shows them:
// the one table of their names and line-ups, for the loop that plays them and for the plan that
// names them.

namespace xy {

inline constexpr int kFastMethodCount = 4;

// Items 0 to 3 of 组件_高速_代刷, in the order of the list.
struct FastMethod {
    const char* itemText;    // UTF-8
    const char* logPrefix;   // UTF-8: "刷英雄神殿 " or "刷万神殿 "
    const char* description; // UTF-8, lines separated by "\n"
    int pets;                // the line-up it fights with: the bag's first pets
    int levelledPet;         // the bag position of the pet it levels
};
// The method at a list index, or null for the blank fifth slot (and any other index).
const FastMethod* FastMethodAt(int index);

} // namespace xy
