/*
 * Turns a push request or an e-mail into one blocking libcurl transfer, and the outcome into a
 * TransferAnswer. PostHttp and SendMail both start from RequestOf, which fills in the limits and
 * network settings they share, then add their own address, protocols and payload. Both pass the
 * result through AnswerOf, which takes the player's sentence for a failure from FailureReason. The
 * status is handed on unjudged, so a caller must check it even when transferred is true.
 */
#include "push_transfer.h"

#include "web/curl_setup.h"
#include "web/curl_transfer.h"

#include <algorithm>

namespace xy::push {

namespace {

// Only the beginning of an answer is ever shown; a longer one is cut, not failed.
constexpr std::size_t kMaxAnswerBytes = 1u << 20;

// A fresh handle without the game's cookies, certificates verified, the proxy setting or none.
detail::TransferRequest RequestOf(const NetworkSettings& network) {
    detail::TransferRequest request;
    request.cookies = false;
    request.followRedirects = false;
    request.userAgent = "xingye";
    request.proxy = network.proxy.toStdString();
    // A file path goes over in the system's 8-bit encoding, while toStdString gives UTF-8 for the
    // other texts.
    request.caFile = network.caFile.toLocal8Bit().toStdString();
    request.timeoutMs = std::max(1000, network.timeoutMs);
    // Half of the whole time, kept within 1 to 15 seconds: 30000 gives 15000, 5000 gives 2500, and
    // 1500 gives 1000 rather than 750.
    request.connectTimeoutMs = std::clamp(network.timeoutMs / 2, 1000, 15000);
    request.bodyLimit = kMaxAnswerBytes;
    request.cutBody = true;
    return request;
}

TransferAnswer AnswerOf(detail::TransferResult result) {
    TransferAnswer answer;
    answer.status = result.status;
    // The status is copied before this test, so a failed transfer still reports it, while body
    // stays empty and transferred stays false.
    if (!result.completed) {
        answer.reason = FailureReason(result.error);
        answer.error = QString::fromStdString(result.errorText).trimmed();
        return answer;
    }
    answer.transferred = true;
    answer.body = QByteArray::fromStdString(result.body);
    return answer;
}

} // namespace

QString FailureReason(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("找不到推送服务的服务器，请检查地址和网络");
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
        return QStringLiteral("连不上代理，请检查代理设置");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("连不上推送服务的服务器，请检查地址、端口和网络");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("推送服务没有及时回答");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("无法建立安全连接（证书无法验证），请检查地址或 ca_file");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("邮件服务器不支持加密连接（STARTTLS），密码不会明文发送");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("邮件服务器拒绝了用户名或密码");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("地址的格式不对");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("与推送服务的连接中断了");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("发送已取消");
    // Codes without a case of their own still get a sentence, so a failed transfer always has a
    // reason to show.
    default:
        return QStringLiteral("发送没有完成");
    }
}

TransferAnswer PostHttp(const QString& url, const QList<QByteArray>& headers,
                        const QByteArray& body, const NetworkSettings& network,
                        const std::atomic<bool>& abandoned) {
    detail::TransferRequest request = RequestOf(network);
    request.url = url.toStdString();
    request.protocols = "http,https";
    request.post = true;
    request.body = body.toStdString();
    for (const QByteArray& line : headers)
        request.headerLines.push_back(line.toStdString());
    // A header name with nothing after the colon tells curl to leave out the one it would add
    // itself.
    request.headerLines.emplace_back("Expect:"); // no 100-continue round trip
    return AnswerOf(detail::PerformTransfer(request, abandoned));
}

TransferAnswer SendMail(const MailRequest& mail, const NetworkSettings& network,
                        const std::atomic<bool>& abandoned) {
    detail::MailEnvelope envelope;
    // SMTP envelope addresses stand in angle brackets; recipients are trimmed first, so spaces
    // around an entry do not end up inside them.
    envelope.from = "<" + mail.from.toStdString() + ">";
    for (const QString& to : mail.to)
        envelope.to.push_back("<" + to.trimmed().toStdString() + ">");
    envelope.content = mail.content.toStdString();
    detail::TransferRequest request = RequestOf(network);
    request.url = mail.server.toStdString();
    request.protocols = "smtp,smtps";
    request.user = mail.user.toStdString();
    request.password = mail.password.toStdString();
    // The request keeps only a pointer, so the envelope must live until PerformTransfer returns;
    // as a local of this function it does.
    request.mail = &envelope;
    return AnswerOf(detail::PerformTransfer(request, abandoned));
}

} // namespace xy::push
