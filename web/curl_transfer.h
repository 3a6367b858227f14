#pragma once

// One transfer with libcurl on the calling thread: the HTTP routine, the plain download and the
// session check run it on their worker threads, the push messages (push/) on their channels'
// threads. Only code that speaks libcurl's options includes it.

#include "util/text.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace xy::detail {

inline constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// Far above any page, picture or answer the client fetches; a server that sends more is
// misbehaving, and the transfer fails rather than exhausting memory.
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;

// An e-mail over SMTP: the envelope and the whole mail (headers and body, CR LF).
struct MailEnvelope {
    Text from;            // "<address>"
    std::vector<Text> to; // "<address>" each
    Bytes content;
};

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
    const char* userAgent = kUserAgent;
    // false: a handle without the process's cookie jar (a push service is to see no cookie).
    bool cookies = true;
    Text caFile;        // certificates to trust besides the system's own (empty: only those)
    long timeoutMs = 0; // the whole transfer, and its connect (0: none; the caller abandons it)
    long connectTimeoutMs = 0;
    // Past bodyLimit the transfer fails, or with cutBody the rest of the answer is dropped.
    std::size_t bodyLimit = kMaxBodyBytes;
    bool cutBody = false;
    // Set for an e-mail: the URL is smtp:// or smtps://, and TLS is required either way.
    const MailEnvelope* mail = nullptr;
};

struct TransferResult {
    bool completed = false; // the whole response arrived
    long status = 0;        // HTTP status, or the last SMTP reply code (also when it failed)
    Text headers; // status line and header lines of the final response, each ended by CR LF
    Bytes body;
    int error = 0;  // curl's code (CURLcode) when it did not complete
    Text errorText; // curl's own words then, in English
};

// Runs the transfer; it ends early, incomplete, once abandoned becomes true.
TransferResult PerformTransfer(const TransferRequest& request, const std::atomic<bool>& abandoned);

} // namespace xy::detail
