#include "web_session_check.h"

#include "curl_transfer.h"
#include "http_record.h"
#include "request_headers.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace xy {

namespace {

void CheckWorker(detail::HttpRecord& record) {
    if (record.tag != detail::kRequestTag)
        return;
    const Text url = std::exchange(record.url, {});
    record.tag.clear();
    detail::TransferRequest request;
    request.url = url;
    request.followRedirects = false;
    request.headerLines = SplitHeaderLines(CompleteRequestHeaders({}, url));
    request.headerLines.emplace_back("Expect:");
    detail::TransferResult result = detail::PerformTransfer(request, record.abandoned);
    if (!result.completed)
        return;
    // The status travels at the front of the headers, as the status line does.
    detail::WriteResponse(record, std::to_string(result.status) + "\n" + result.headers, {});
}

Text LocationOf(const Text& headers) {
    for (const QByteArray& line : QByteArray::fromStdString(headers).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("location:"))
            return trimmed.mid(9).trimmed().toStdString();
    }
    return {};
}

} // namespace

WebSessionState CheckWebSession(const Text& loginPage, const std::vector<Text>& signedInPages,
                                int timeoutSeconds) {
    const QUrl page(QString::fromStdString(loginPage));
    if (page.scheme() != QLatin1String("http") || page.host().isEmpty())
        return WebSessionState::NoAnswer;
    auto record = std::make_shared<detail::HttpRecord>();
    record->tag = detail::kRequestTag;
    record->url = page.toString(QUrl::FullyEncoded).toStdString();
    const bool finished = detail::RunWorker(
        record, &CheckWorker, std::chrono::milliseconds(std::max(1, timeoutSeconds) * 1000LL));
    if (!finished)
        return WebSessionState::NoAnswer;
    Text answer;
    {
        std::lock_guard lock(record->mutex);
        if (record->tag != detail::kResponseTag)
            return WebSessionState::NoAnswer;
        answer = std::move(record->responseHeaders);
    }
    return WebSessionStateOf(answer, loginPage, signedInPages);
}

WebSessionState WebSessionStateOf(const Text& answer, const Text& loginPage,
                                  const std::vector<Text>& signedInPages) {
    const QUrl page(QString::fromStdString(loginPage));
    const std::size_t newline = answer.find('\n');
    const int status = std::atoi(answer.substr(0, newline).c_str());
    if (status >= 300 && status < 400) {
        const QString target =
            page.resolved(QUrl(QString::fromStdString(LocationOf(answer.substr(newline + 1)))))
                .toString();
        const bool signedIn =
            std::any_of(signedInPages.begin(), signedInPages.end(),
                        [&](const Text& address) { return target.toStdString() == address; });
        return signedIn ? WebSessionState::SignedIn : WebSessionState::SignedOut;
    }
    if (status >= 200 && status < 300)
        return WebSessionState::SignedOut;
    // A server error says nothing about the session.
    return WebSessionState::NoAnswer;
}

} // namespace xy
