/*
 * Downloads one address through a record shared with a worker: PlainDownload tags it as a request,
 * DownloadWorker empties it and writes back a response, and the tag tells the caller whether there
 * is one.
 */
#include "plain_download.h"

#include "curl_transfer.h"
#include "http_record.h"

#include <utility>

namespace xy {

namespace {

constexpr int kDefaultTimeoutSeconds = 90;
constexpr long kFirstErrorStatus = 400;

void DownloadWorker(detail::HttpRecord& record) {
    if (record.tag != detail::kRequestTag)
        return;
    detail::TransferRequest request;
    request.url = std::exchange(record.url, {});
    request.protocols = "http,https";
    record.tag.clear();

    detail::TransferResult result = detail::PerformTransfer(request, record.abandoned);
    // Status 399 passes and 400 doesn't; without a response the tag stays cleared and
    // PlainDownload returns empty bytes.
    if (result.completed && result.status < kFirstErrorStatus)
        detail::WriteResponse(record, std::move(result.headers), std::move(result.body));
}

} // namespace

Bytes PlainDownload(const Text& url, int timeoutSeconds) {
    auto record = std::make_shared<detail::HttpRecord>();
    record->tag = detail::kRequestTag;
    record->url = url;
    const int seconds = timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds;
    // The LL factor keeps a time-out of 3,000,000 seconds from overflowing a 32-bit int.
    if (!detail::RunWorker(record, &DownloadWorker, std::chrono::milliseconds(seconds * 1000LL)))
        return {};
    std::lock_guard lock(record->mutex);
    return record->tag == detail::kResponseTag ? std::move(record->responseBody) : Bytes{};
}

} // namespace xy
