#pragma once

// One fuzz input as the bytes a peer sends to a client's control channel, arriving in pieces of
// the sizes the input's first byte picks: cut into lines, each read as a request. Every line that
// reaches the reader is within the limit, every request read goes back to a line that reads the
// same, and no piece of input is answered twice.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

struct ControlRun {
    int requests = 0; // lines read as requests
    int refused = 0;  // lines answered with an error (too long, not JSON, unknown)
    std::string failed;
};

ControlRun RunControlChannelInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
