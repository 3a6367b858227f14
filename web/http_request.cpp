#include "http_request.h"

#include "curl_setup.h"
#include "curl_transfer.h"
#include "http_record.h"
#include "request_headers.h"
#include "url_parts.h"

#include <algorithm>
#include <utility>

namespace xy {

namespace {

constexpr int kDefaultTimeoutSeconds = 90;

Text WithoutSpaces(Text text) {
    std::erase(text, ' ');
    return text;
}

Text ToUpperAscii(Text text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The host is put into a URL for curl, so it may only hold what a host name holds: anything
// else ("@", "?", "#", spaces ...) would make curl read the address differently.
bool IsPlainHostName(const Text& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    });
}

void HttpWorker(detail::HttpRecord& record) {
    if (record.tag != detail::kRequestTag)
        return;
    const Text url = std::exchange(record.url, {});
    const Text method = ToUpperAscii(std::exchange(record.method, {}));
    const Text proxy = std::exchange(record.proxy, {});
    const Text user = std::exchange(record.user, {});
    const Text password = std::exchange(record.password, {});
    const Text headers = std::exchange(record.headers, {});
    const Bytes body = std::exchange(record.body, {});
    record.tag.clear();

    const bool post = method == "POST";
    if (!post && !method.empty() && method != "GET")
        return; // unsupported method: nothing is sent

    const Text host = UrlHost(url, false);
    const Text path = UrlPath(url);
    int port = UrlPort(url);
    if (port == 0)
        port = 80; // a port of 0 stands for the service's own port
    if (!IsPlainHostName(host) || port > 65535)
        return;

    detail::TransferRequest request;
    const Text portPart = port == 80 ? Text() : ConcatTexts(":", std::to_string(port));
    request.url = ConcatTexts("http://", host, portPart, path);
    request.post = post;
    if (post)
        request.body = body;
    // One proxy address: spaces, which would separate a list of them, are dropped.
    request.proxy = WithoutSpaces(proxy);
    if (!WithoutSpaces(user).empty())
        request.user = user;
    if (!WithoutSpaces(password).empty())
        request.password = password;

    Text completed = CompleteRequestHeaders(headers, url);
    if (post)
        completed = AddPostHeaders(std::move(completed), body);
    request.headerLines = SplitHeaderLines(completed);
    // curl's own additions that the request must not carry: "Expect: 100-continue" on larger
    // bodies, and a type and a zero length on a POST without a body.
    request.headerLines.emplace_back("Expect:");
    if (post && body.empty()) {
        request.headerLines.emplace_back("Content-Type:");
        request.headerLines.emplace_back("Content-Length:");
    }

    detail::TransferResult result = detail::PerformTransfer(request, record.abandoned);
    if (result.completed)
        detail::WriteResponse(record, std::move(result.headers), std::move(result.body));
}

} // namespace

void PrepareHttp() {
    detail::EnsureCurlReady();
}

Bytes HttpRequest(const Text& url, const Text& method, const Text& proxy, const Text& user,
                  const Text& password, const Text& headers, const Bytes& body, int timeoutSeconds,
                  Text* responseHeaders) {
    auto record = std::make_shared<detail::HttpRecord>();
    record->tag = detail::kRequestTag;
    record->url = url;
    record->method = method;
    record->proxy = proxy;
    record->user = user;
    record->password = password;
    record->headers = headers;
    record->body = body;

    const int seconds = timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds;
    const bool finished =
        detail::RunWorker(record, &HttpWorker, std::chrono::milliseconds(seconds * 1000LL));

    Text answerHeaders;
    Bytes answerBody;
    if (finished) {
        std::lock_guard lock(record->mutex);
        if (record->tag == detail::kResponseTag) {
            answerHeaders = std::move(record->responseHeaders);
            answerBody = std::move(record->responseBody);
        }
    }
    if (responseHeaders != nullptr)
        *responseHeaders = std::move(answerHeaders);
    return answerBody;
}

} // namespace xy
