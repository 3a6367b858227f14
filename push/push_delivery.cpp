/*
 * Sends one push message over one channel and turns the outcome into a verdict with a sentence for
 * the player. Settings are checked first, and a channel that fails leaves before any network call.
 * E-mail then goes out as a MIME text built here, every other service as an HTTP request built
 * elsewhere, and both answers end in the same judging function. Text that came back from a server
 * is masked before it enters the summary. Nothing is kept between calls, so a repeat is up to the
 * caller, guided by worthRetrying.
 */
#include "push_delivery.h"

#include "push/push_request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUuid>

#include <cstdlib>

namespace xy::push {

namespace {

// Of the service's answer the player reads its beginning.
constexpr qsizetype kShownAnswerChars = 200;

// Works on its own copy and hides each secret in its plain form, then in its percent-encoded one.
QString Masked(QString text, const PushChannel& channel) {
    for (const QString& secret : channel.Secrets()) {
        text.replace(secret, QStringLiteral("******"));
        // A key in an address is percent-encoded there, and may come back so.
        const QString encoded = QString::fromLatin1(secret.toUtf8().toPercentEncoding());
        // A secret of unreserved characters encodes to itself and is already replaced; "a+b"
        // becomes "a%2Bb" and needs the second pass.
        if (encoded != secret)
            text.replace(encoded, QStringLiteral("******"));
    }
    return text;
}

// The service's own words for what went wrong, when its answer names them in field.
QString ServiceWords(const QByteArray& body, const char* field) {
    if (field == nullptr)
        return {};
    // A body that is not JSON gives an empty object, so the result is simply empty words.
    const QJsonValue value = QJsonDocument::fromJson(body).object().value(QLatin1StringView(field));
    return value.isString() ? value.toString().simplified() : QString();
}

// "HTTP 200：" and the beginning of the answer. Masked before it is cut, so that no part of a
// secret is left at the cut.
QString AnswerPart(const TransferAnswer& answer, const PushChannel& channel) {
    const QString text =
        Masked(QString::fromUtf8(answer.body).simplified(), channel).left(kShownAnswerChars);
    const QString status = QStringLiteral("HTTP %1").arg(answer.status);
    return text.isEmpty() ? status : status + u'：' + text;
}

// A sentence for the player, then what came back.
QString Summary(const QString& sentence, const QString& words, const QString& answerPart) {
    QString summary = sentence;
    if (!words.isEmpty())
        summary += u'：' + words;
    return summary + u'。' + answerPart;
}

// Splits at commas and keeps the order, since the first entry may serve as sender. SkipEmptyParts
// drops only truly empty parts, hence the trimmed test: "a, ,b" gives a and b.
QStringList Receivers(const PushChannel& channel) {
    QStringList receivers;
    for (const QString& part : channel.to.split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            receivers.append(part.trimmed());
    return receivers;
}

// The sender: the user when it is an address, else the first receiver (a mailbox of one's own).
QString Sender(const PushChannel& channel) {
    const QString user = channel.user.trimmed();
    // value(0) yields an empty string when there are no receivers, where at(0) would be out of
    // range.
    return user.contains(u'@') ? user : Receivers(channel).value(0);
}

// Header lines carry ASCII, so other text travels as a base64 encoded word. A line break in the
// title is encoded along with it and cannot end the header.
QByteArray EncodedWord(const QString& text) {
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// MIME allows at most 76 characters in a base64 line: 100 characters become lines of 76 and 24,
// each ended by CRLF.
QByteArray Wrapped(const QByteArray& base64) {
    QByteArray lines;
    for (qsizetype at = 0; at < base64.size(); at += 76)
        lines += base64.mid(at, 76) + "\r\n";
    return lines;
}

} // namespace

DeliveryResult JudgeAnswer(const PushChannel& channel, const TransferAnswer& answer) {
    DeliveryResult result;
    const ServicePreset& preset = PresetOf(channel.kind);
    const bool mail = channel.kind == ServiceKind::Email;
    if (!answer.transferred) {
        result.worthRetrying = true;
        QString why = answer.reason.isEmpty() ? QStringLiteral("发送没有完成") : answer.reason;
        // An SMTP 5xx reply is permanent, while a 4xx such as 451, or no reply at all (status 0),
        // stays worth retrying.
        if (mail && answer.status >= 500 && answer.status < 600)
            result.worthRetrying = false; // a refused password or receiver stays refused
        if (mail && answer.status > 0)
            why += QStringLiteral("。SMTP %1").arg(answer.status);
        if (!answer.error.isEmpty())
            why += QStringLiteral("（%1）").arg(answer.error);
        result.summary = Masked(QStringLiteral("发送失败：") + why, channel);
        return result;
    }
    if (mail) {
        result.delivered = true;
        result.summary = QStringLiteral("已送达：邮件服务器已收下。SMTP %1").arg(answer.status);
        return result;
    }
    const QString words = Masked(ServiceWords(answer.body, preset.answer.messageField), channel);
    const QString answerPart = AnswerPart(answer, channel);
    if (answer.status < 200 || answer.status >= 300) {
        // A server error, a timeout (408) or too many requests (429) may pass with time; a 404
        // would come back the same.
        result.worthRetrying = answer.status >= 500 || answer.status == 408 || answer.status == 429;
        result.summary = Summary(QStringLiteral("推送服务没有收下这条消息"), words, answerPart);
        return result;
    }
    if (preset.answer.field != nullptr) {
        const QJsonObject object = QJsonDocument::fromJson(answer.body).object();
        const QJsonValue value = object.value(QLatin1StringView(preset.answer.field));
        // isDouble() matters: toInt() of a missing field is 0 and would pass for a preset that
        // expects 0.
        const bool ok = preset.answer.boolean
                            ? value.toBool(false)
                            : (value.isDouble() && value.toInt() == preset.answer.number);
        if (!ok) {
            const QString code = value.isUndefined() ? QStringLiteral("（无）")
                                 : value.isDouble()  ? QString::number(value.toInteger())
                                 : value.isBool()    ? (value.toBool() ? u"true"_qs : u"false"_qs)
                                                     : value.toString();
            // Both values go into one arg() call, so a "%1" inside the service's code is not taken
            // for a placeholder.
            result.summary =
                Summary(QStringLiteral("推送服务拒绝了这条消息（%1 %2）")
                            .arg(QString::fromLatin1(preset.answer.field), Masked(code, channel)),
                        words, answerPart);
            return result;
        }
    }
    result.delivered = true;
    result.summary = QStringLiteral("已送达。") + answerPart;
    return result;
}

QByteArray MailContent(const PushChannel& channel, const PushMessage& message) {
    const QString from = Sender(channel);
    const QDateTime time = message.time.isValid() ? message.time : QDateTime::currentDateTime();
    QByteArray mail;
    // The offset comes in seconds and is written as hhmm: -12600 is 210 minutes, 3 * 100 + 30 =
    // 330, padded to "-0330".
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    mail += "Date: " +
            QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
            (offset < 0 ? '-' : '+') +
            QByteArray::number(minutes / 60 * 100 + minutes % 60).rightJustified(4, '0') + "\r\n";
    mail +=
        "From: " + EncodedWord(QStringLiteral("星野王国挂机助手")) + " <" + from.toUtf8() + ">\r\n";
    QByteArrayList to;
    for (const QString& receiver : Receivers(channel))
        to.append("<" + receiver.toUtf8() + ">");
    mail += "To: " + to.join(", ") + "\r\n";
    mail += "Subject: " + EncodedWord(message.title) + "\r\n";
    // Made anew on each call, so a repeated send carries a different Message-ID.
    mail += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
            "@xingye>\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    // The second CRLF is the blank line that ends the headers; a header added below it would land
    // in the body.
    mail += "Content-Transfer-Encoding: base64\r\n\r\n";
    QString body = message.text;
    // Going down to LF first keeps an existing CRLF from turning into CR CR LF.
    body.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\n', u"\r\n"_qs);
    mail += Wrapped(body.toUtf8().toBase64());
    return mail;
}

DeliveryResult Deliver(const PushChannel& channel, const PushMessage& message,
                       const NetworkSettings& network, const std::atomic<bool>& abandoned,
                       qint64 nowMs) {
    if (const QString missing = channel.Missing(); !missing.isEmpty())
        return {false, false, missing};
    if (const QString unsafe = channel.Unsafe(); !unsafe.isEmpty())
        return {false, false, unsafe};
    // The proxy and the certificate file belong to the network settings, which the channel's own
    // check does not see.
    if (HasControlCharacter(network.proxy))
        return {false, false, ControlCharacterProblem(QStringLiteral("代理"))};
    if (HasControlCharacter(network.caFile))
        return {false, false, ControlCharacterProblem(QStringLiteral("证书文件"))};
    if (channel.kind == ServiceKind::Email) {
        MailRequest mail;
        mail.server = channel.Address();
        mail.user = channel.user.trimmed();
        mail.password = channel.key;
        // Sender and receivers come from the same helpers as the From and To headers, so envelope
        // and headers agree.
        mail.from = Sender(channel);
        mail.to = Receivers(channel);
        mail.content = MailContent(channel, message);
        return JudgeAnswer(channel, SendMail(mail, network, abandoned));
    }
    const PushRequest request = BuildPushRequest(channel, message, nowMs);
    return JudgeAnswer(channel,
                       PostHttp(request.url, request.headers, request.body, network, abandoned));
}

} // namespace xy::push
