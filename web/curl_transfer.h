#pragma once

// One HTTP transfer with libcurl on the calling thread. Internal to this library: the HTTP
// routine and the plain download run it on their worker threads.

#include "util/text.h"

#include <atomic>
#include <vector>

namespace xy::detail {

inline constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

struct TransferRequest {
    Text url;
    bool post = false;
    Bytes body;
    // Header lines without line ends, in curl's form: "Name:" with nothing after it keeps curl
    // from sending a header of its own with that name.
    std::vector<Text> headerLines;
    Text proxy; // empty: connect directly, whatever the environment says
    Text user;
    Text password;
    const char* protocols = "http";
    bool followRedirects = true; // false: a redirect is the answer, its Location in the headers
};

struct TransferResult {
    bool completed = false; // the whole response arrived
    long status = 0;
    Text headers; // status line and header lines of the final response, each ended by CR LF
    Bytes body;
};

// Runs the transfer; it ends early, incomplete, once abandoned becomes true.
TransferResult PerformTransfer(const TransferRequest& request, const std::atomic<bool>& abandoned);

} // namespace xy::detail
