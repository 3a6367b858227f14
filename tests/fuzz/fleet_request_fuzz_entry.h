#pragma once

// One fuzz input as a request to the fleet's server, one field a line: method, target (path and
// query as in the request line), Cookie, Authorization, Origin, Host, and the rest as the body
// (the login form). It goes through the gate the way the server takes it apart (QUrl, fully
// encoded), the login form, and the account route against two account folders. The gate may let
// through only what shows the token, and a change only from the page's own origin or with the
// bearer token; it never sends the token back but as the cookie, nor keeps it in the address it
// sends a browser on to; a route names an account folder right under the root or none.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

struct FleetRequestRun {
    int passed = 0;
    int traded = 0;
    int refused = 0;
    int loggedIn = 0;
    int routed = 0; // an account folder named
    std::string failed;
};

FleetRequestRun RunFleetRequestInput(const std::uint8_t* data, std::size_t size);

// The token the inputs are checked against.
const char* FleetFuzzToken();

} // namespace xy::fuzz
