#pragma once

// One fuzz input as the login page's answer to the check of the browser session: its status
// code, a line end and its header lines. Only a redirect to a signed-in page may count as
// signed in.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

struct LoginPageRun {
    int signedIn = 0;
    int signedOut = 0;
    int noAnswer = 0;
    std::string failed;
};

LoginPageRun RunLoginPageInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
