#pragma once

// One fuzz input run through the sign-in helper's lines, both ways: the input is the byte stream
// one side reads (cut into lines by the line reader, fed whole and in pieces), every line is read
// as a command and as an event, and whatever reads is written again and must read back the same.
// Each line's bytes also become the fields of messages that are written and read back.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

// What one input did, and the first check that failed (empty when all held). A failure names
// the check, never a field's value: the fields may be cookies.
struct SignInRun {
    int lines = 0;
    int commands = 0;
    int events = 0;
    int cookies = 0;
    std::string failed;
};

SignInRun RunSignInMessagesInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
