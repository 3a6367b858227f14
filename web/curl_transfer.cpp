#include "curl_transfer.h"

#include "curl_setup.h"

namespace xy::detail {

namespace {

// Far above any page, picture or answer the client fetches; a server that sends more is
// misbehaving, and the transfer fails rather than exhausting memory.
constexpr std::size_t kMaxBodyBytes = 64u << 20;
constexpr std::size_t kMaxHeaderBytes = 1u << 20;

struct TransferState {
    const std::atomic<bool>* abandoned = nullptr;
    Text headers;
    Bytes body;
};

// curl calls back into C++ here; nothing may throw through it.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t length = size * count;
    if (state->abandoned->load() || state->body.size() + length > kMaxBodyBytes)
        return 0;
    try {
        state->body.append(data, length);
    } catch (...) {
        return 0;
    }
    return length;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    try {
        // A redirect or an interim answer is followed by another status line: only the headers
        // of the final response are handed back.
        if (line.starts_with("HTTP/"))
            state->headers.clear();
        if (line == "\r\n" || line == "\n")
            return length; // the blank line that ends the headers
        if (state->headers.size() + length > kMaxHeaderBytes)
            return 0;
        state->headers.append(line);
    } catch (...) {
        return 0;
    }
    return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // curl calls this at least once a second even on a silent connection, so an abandoned
    // transfer ends soon after its caller has given up.
    return static_cast<TransferState*>(user)->abandoned->load() ? 1 : 0;
}

} // namespace

TransferResult PerformTransfer(const TransferRequest& request, const std::atomic<bool>& abandoned) {
    TransferResult result;
    const EasyHandle handle = NewEasyHandle();
    if (!handle)
        return result;
    CURL* curl = handle.get();

    curl_slist* lines = nullptr;
    for (const Text& line : request.headerLines) {
        curl_slist* extended = curl_slist_append(lines, line.c_str());
        if (extended == nullptr) {
            curl_slist_free_all(lines);
            return result;
        }
        lines = extended;
    }
    const HeaderList headers(lines);

    TransferState state;
    state.abandoned = &abandoned;

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.protocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.c_str());
    if (!request.user.empty())
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
    if (!request.password.empty())
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (request.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    if (curl_easy_perform(curl) != CURLE_OK)
        return result;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.completed = true;
    result.headers = std::move(state.headers);
    result.body = std::move(state.body);
    return result;
}

} // namespace xy::detail
