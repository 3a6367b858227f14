#pragma once

// One fuzz input as push-secrets.ini in a folder of its own (the user's alone, as the client
// keeps it): read, then the values written and read again, which must give the same values.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

struct PushSecretsRun {
    int values = 0; // values read
    std::string failed;
};

PushSecretsRun RunPushSecretsInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
