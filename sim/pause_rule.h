#pragma once

// How the client's wild battle loop paces its battle messages: the pause it takes before each one,
// by the message before it. The figures of how late those pauses end (the bench's and the
// simulator's) both measure against this one rule.

#include <cstdint>

namespace xy::sim {

// The messages of the battle loop whose spacing is scripted.
inline bool IsBattleMessage(std::uint32_t command) {
    return (command >= 0x000B0001 && command <= 0x000B0003) || command == 0x000B0006 ||
           command == 0x000B000F || command == 0x000B0018;
}

// The scripted pause before the battle message that follows one with this command.
inline int ScriptedPauseMs(std::uint32_t previousCommand) {
    return previousCommand == 0x000B0006 ? 100 : 1255;
}

} // namespace xy::sim
