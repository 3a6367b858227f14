#pragma once

// One fuzz input as the kept sign-in (sign-in.cookies) of a working folder of its own: restored
// into an empty cookie jar, where only the game's cookies may go; then kept again and restored
// into another empty jar, which must hold the same cookies.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

struct KeptSignInRun {
    int restored = 0; // cookies that went into the jar
    bool refused = false;
    std::string failed;
};

KeptSignInRun RunKeptSignInInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
