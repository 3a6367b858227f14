#include "push_transfer.h"

#include "web/curl_setup.h"

#include <algorithm>
#include <cstring>

namespace xy::notify {

namespace {

constexpr std::size_t kMaxAnswerBytes = 1u << 20;

struct State {
    const std::atomic<bool>* abandoned = nullptr;
    QByteArray body;
    QByteArray upload;
    qsizetype uploaded = 0;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<State*>(user);
    const size_t length = size * count;
    // An answer past the limit is cut, not failed: only its beginning is shown.
    const size_t room = kMaxAnswerBytes - std::min<size_t>(kMaxAnswerBytes, state->body.size());
    try {
        state->body.append(data, static_cast<qsizetype>(std::min(room, length)));
    } catch (...) {
        return 0;
    }
    return length;
}

size_t OnUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<State*>(user);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(state->upload.size() - state->uploaded);
    const size_t length = std::min(room, left);
    std::memcpy(buffer, state->upload.constData() + state->uploaded, length);
    state->uploaded += static_cast<qsizetype>(length);
    return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<State*>(user)->abandoned->load() ? 1 : 0;
}

// A handle of its own: the process's handles carry the game's cookies, which no push service
// is to see.
detail::EasyHandle NewHandle(State& state, const NetworkSettings& network, char* errorBuffer) {
    detail::EnsureCurlReady();
    detail::EasyHandle handle(curl_easy_init());
    if (!handle)
        return handle;
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!network.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, network.caFile.toLocal8Bit().constData());
    curl_easy_setopt(curl, CURLOPT_PROXY, network.proxy.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(1000, network.timeoutMs)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::clamp(network.timeoutMs / 2, 1000, 15000)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    return handle;
}

QString ErrorText(CURLcode code, const char* buffer) {
    const QString own = QString::fromUtf8(buffer).trimmed();
    return own.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : own;
}

detail::HeaderList ListOf(const QList<QByteArray>& lines) {
    curl_slist* list = nullptr;
    for (const QByteArray& line : lines) {
        curl_slist* extended = curl_slist_append(list, line.constData());
        if (extended == nullptr)
            break;
        list = extended;
    }
    return detail::HeaderList(list);
}

} // namespace

TransferAnswer PostHttp(const QString& url, const QList<QByteArray>& headers,
                        const QByteArray& body, const NetworkSettings& network,
                        const std::atomic<bool>& abandoned) {
    TransferAnswer answer;
    State state;
    state.abandoned = &abandoned;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const detail::EasyHandle handle = NewHandle(state, network, errorBuffer);
    if (!handle) {
        answer.error = QStringLiteral("无法建立连接");
        return answer;
    }
    CURL* curl = handle.get();
    const QByteArray address = url.toUtf8();
    QList<QByteArray> lines = headers;
    lines.append("Expect:"); // no 100-continue round trip
    const detail::HeaderList list = ListOf(lines);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "xingye");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        answer.error = ErrorText(code, errorBuffer);
        return answer;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.transferred = true;
    answer.body = std::move(state.body);
    return answer;
}

TransferAnswer SendMail(const MailRequest& mail, const NetworkSettings& network,
                        const std::atomic<bool>& abandoned) {
    TransferAnswer answer;
    State state;
    state.abandoned = &abandoned;
    state.upload = mail.content;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const detail::EasyHandle handle = NewHandle(state, network, errorBuffer);
    if (!handle) {
        answer.error = QStringLiteral("无法建立连接");
        return answer;
    }
    CURL* curl = handle.get();
    const QByteArray server = mail.server.toUtf8();
    const QByteArray user = mail.user.toUtf8();
    const QByteArray password = mail.password.toUtf8();
    const QByteArray from = "<" + mail.from.toUtf8() + ">";
    QList<QByteArray> receivers;
    for (const QString& to : mail.to)
        receivers.append("<" + to.trimmed().toUtf8() + ">");
    const detail::HeaderList recipients = ListOf(receivers);
    curl_easy_setopt(curl, CURLOPT_URL, server.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // smtp:// must turn to TLS before the password goes out: no plain-text fallback.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!user.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    if (!password.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &OnUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &state);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    if (code != CURLE_OK) {
        answer.error = ErrorText(code, errorBuffer);
        return answer;
    }
    answer.transferred = true;
    return answer;
}

} // namespace xy::notify
