#pragma once

// One fuzz input as the packet log of a bundle, read as the simulator's replay reads it: every
// packet line kept whole, the counts agree, each connection after the first begins with the
// client's gateway preface, and each packet's bytes are half its text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

struct ReplayScriptRun {
    int connections = 0;
    int serverPackets = 0;
    int unreadLines = 0;
    std::string failed;
};

ReplayScriptRun RunReplayScriptInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
