/*
 * Runs one blocking libcurl transfer, an HTTP request or a mail, and gathers its outcome in a
 * TransferResult. PerformTransfer takes a handle with or without the shared cookie jar, sets the
 * options for the kind of request and hands curl the callbacks, which work on one TransferState on
 * its stack. OnBody and OnProgress stop the transfer once the caller's flag says it is abandoned.
 * Headers and body reach the result only when curl reports success.
 */
#include "curl_transfer.h"

#include "curl_setup.h"

#include <algorithm>
#include <cstring>

namespace xy::detail {

namespace {

constexpr std::size_t kMaxHeaderBytes = 1u << 20;

// What the callbacks share during one transfer. They run on the thread inside curl_easy_perform,
// so only the abandoned flag, which another thread may set, is atomic.
struct TransferState {
    const std::atomic<bool>* abandoned = nullptr;
    std::size_t bodyLimit = kMaxBodyBytes;
    bool cutBody = false;
    Text headers;
    Bytes body;
    const Bytes* upload = nullptr;
    std::size_t uploaded = 0;
};

// curl calls back into C++ here; nothing may throw through it.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t length = size * count;
    if (state->abandoned->load())
        return 0;
    size_t kept = length;
    // With a limit of 100, 90 bytes held and 30 arriving, cutBody keeps 10 and later pieces add
    // nothing; without cutBody the transfer fails. A body of exactly the limit passes either way.
    if (state->body.size() + length > state->bodyLimit) {
        if (!state->cutBody)
            return 0;
        kept = state->bodyLimit - std::min(state->bodyLimit, state->body.size());
    }
    try {
        state->body.append(data, kept);
    } catch (...) {
        return 0;
    }
    // The full length is reported even when less was kept: any other count makes curl abort with a
    // write error.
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
        // The cap holds for each response by itself, as a new status line empties the headers
        // first.
        if (state->headers.size() + length > kMaxHeaderBytes)
            return 0;
        state->headers.append(line);
    } catch (...) {
        return 0;
    }
    return length;
}

size_t OnUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    // Once all is sent this comes to 0, which tells curl that the upload has ended: 10 bytes
    // through a 4-byte buffer go as 4, 4, 2, 0.
    const size_t length = std::min(size * count, state->upload->size() - state->uploaded);
    std::memcpy(buffer, state->upload->data() + state->uploaded, length);
    state->uploaded += length;
    return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // curl calls this at least once a second even on a silent connection, so an abandoned
    // transfer ends soon after its caller has given up.
    return static_cast<TransferState*>(user)->abandoned->load() ? 1 : 0;
}

EasyHandle HandleFor(const TransferRequest& request) {
    if (request.cookies)
        return NewEasyHandle();
    // Without cookies the handle is made bare, so the shared jar is neither sent nor filled.
    EnsureCurlReady();
    EasyHandle handle(curl_easy_init());
    if (handle)
        curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    return handle;
}

HeaderList ListOf(const std::vector<Text>& lines, bool* complete) {
    curl_slist* list = nullptr;
    *complete = true;
    for (const Text& line : lines) {
        // A failed append returns null and leaves the old list intact, so it is kept in list and
        // still freed by its owner.
        curl_slist* extended = curl_slist_append(list, line.c_str());
        if (extended == nullptr) {
            *complete = false;
            break;
        }
        list = extended;
    }
    return HeaderList(list);
}

void SetMail(CURL* curl, const MailEnvelope& mail, const curl_slist* receivers,
             TransferState& state) {
    // smtp:// must turn to TLS before the password goes out: no plain-text fallback.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mail.from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, receivers);
    // Only pointed to, not copied: the envelope must stay alive and unchanged until the transfer
    // ends.
    state.upload = &mail.content;
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &OnUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &state);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
}

void SetHttp(CURL* curl, const TransferRequest& request, const curl_slist* headers) {
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A followed redirect may lead only to http or https, and more than 10 in a row fail the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets a body with NUL bytes go out whole. curl does not copy the body,
        // so the request must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
}

} // namespace

TransferResult PerformTransfer(const TransferRequest& request, const std::atomic<bool>& abandoned) {
    TransferResult result;
    const EasyHandle handle = HandleFor(request);
    if (!handle)
        return result;
    CURL* curl = handle.get();

    bool complete = true;
    // Receivers for a mail, header lines otherwise. curl keeps only the pointer, so the list is
    // held here until the transfer is over.
    const HeaderList lines =
        ListOf(request.mail != nullptr ? request.mail->to : request.headerLines, &complete);
    // A list cut short by lack of memory would drop a header or a receiver unnoticed, so nothing
    // is sent.
    if (!complete)
        return result;

    TransferState state;
    state.abandoned = &abandoned;
    state.bodyLimit = request.bodyLimit;
    state.cutBody = request.cutBody;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.protocols);
    // Set even when empty, since an empty proxy also keeps curl from taking one from the
    // environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    // Zero or less leaves curl's default: no limit on the whole transfer, and curl's own limit on
    // connecting.
    if (request.timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    if (request.connectTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    if (!request.user.empty())
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
    if (!request.password.empty())
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    if (request.mail != nullptr)
        SetMail(curl, *request.mail, lines.get(), state);
    else
        SetHttp(curl, request, lines.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    // Progress calls are off by default; without this OnProgress would not run and a silent
    // connection could not be abandoned.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    const CURLcode code = curl_easy_perform(curl);
    // Read before the error check, so a transfer that broke off after the status line still
    // reports its status.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) {
        result.error = static_cast<int>(code);
        // curl does not fill the buffer for every error; the general text for the code stands in
        // then.
        result.errorText = errorBuffer[0] != '\0' ? Text(errorBuffer) : curl_easy_strerror(code);
        return result;
    }
    // Completed means that curl finished, not that the server agreed: a 404 arrives here too, with
    // its body.
    result.completed = true;
    result.headers = std::move(state.headers);
    result.body = std::move(state.body);
    return result;
}

} // namespace xy::detail
