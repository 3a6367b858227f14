#include "push_request.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <functional>

namespace xy::push {

namespace {

QByteArray JsonString(const QString& text) {
    // An array of one string is the shortest way to have Qt escape a string for JSON.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Replaces each {name} that value() knows in one pass, so a value is never read as a template.
QByteArray Fill(const QByteArray& pattern,
                const std::function<std::optional<QByteArray>(QByteArrayView)>& value) {
    QByteArray filled;
    qsizetype at = 0;
    while (at < pattern.size()) {
        const qsizetype open = pattern.indexOf('{', at);
        if (open < 0)
            break;
        const qsizetype close = pattern.indexOf('}', open);
        if (close < 0)
            break;
        const QByteArrayView name(pattern.constData() + open + 1, close - open - 1);
        filled += pattern.mid(at, open - at);
        if (const auto replacement = value(name)) {
            filled += *replacement;
            at = close + 1;
        } else {
            filled += '{';
            at = open + 1;
        }
    }
    filled += pattern.mid(at);
    return filled;
}

QByteArray Base64Hmac(const QByteArray& message, const QByteArray& key) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toBase64();
}

} // namespace

QByteArray DingTalkSignature(qint64 timestampMs, const QString& secret) {
    const QByteArray key = secret.toUtf8();
    const QByteArray signature = Base64Hmac(QByteArray::number(timestampMs) + '\n' + key, key);
    return signature.toPercentEncoding();
}

QByteArray FeishuSignature(qint64 timestampSeconds, const QString& secret) {
    return Base64Hmac({}, QByteArray::number(timestampSeconds) + '\n' + secret.toUtf8());
}

PushRequest BuildPushRequest(const PushChannel& channel, const PushMessage& message, qint64 nowMs) {
    const ServicePreset& preset = PresetOf(channel.kind);
    PushRequest request;
    QString address = channel.Address();
    while (address.endsWith(u'/') && channel.kind != ServiceKind::Webhook)
        address.chop(1);

    const auto urlValue = [&](QByteArrayView name) -> std::optional<QByteArray> {
        if (name == "address")
            return address.toUtf8();
        if (name == "key")
            return channel.key.toUtf8().toPercentEncoding();
        if (name == "to")
            return channel.to.trimmed().toUtf8().toPercentEncoding();
        return std::nullopt;
    };
    QByteArray url = Fill(preset.urlTemplate, urlValue);

    const bool json = preset.form == BodyForm::Json;
    const auto encode = [json](const QString& text) {
        return json ? JsonString(text) : text.toUtf8().toPercentEncoding();
    };
    const auto bodyValue = [&](QByteArrayView name) -> std::optional<QByteArray> {
        if (name == "title")
            return encode(message.title);
        if (name == "text")
            return encode(message.text);
        if (name == "message")
            return encode(TitleAndText(message));
        if (name == "key")
            return encode(channel.key);
        if (name == "to")
            return encode(channel.to.trimmed());
        if (name == "json")
            return QJsonDocument(MessageJson(message)).toJson(QJsonDocument::Compact);
        return std::nullopt;
    };
    request.body = Fill(preset.bodyTemplate, bodyValue);

    if (!channel.sign.isEmpty()) {
        if (preset.signature == Signature::DingTalk) {
            url += "&timestamp=" + QByteArray::number(nowMs) +
                   "&sign=" + DingTalkSignature(nowMs, channel.sign);
        } else if (preset.signature == Signature::Feishu) {
            const qint64 seconds = nowMs / 1000;
            QJsonObject body = QJsonDocument::fromJson(request.body).object();
            body.insert(QStringLiteral("timestamp"), QString::number(seconds));
            body.insert(QStringLiteral("sign"),
                        QString::fromLatin1(FeishuSignature(seconds, channel.sign)));
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
    }
    if (channel.kind == ServiceKind::Ntfy && !channel.key.isEmpty())
        request.headers.append("Authorization: Bearer " + channel.key.toUtf8());
    request.headers.append(json ? QByteArray("Content-Type: application/json; charset=utf-8")
                                : QByteArray("Content-Type: application/x-www-form-urlencoded"));
    request.url = QString::fromUtf8(url);
    return request;
}

} // namespace xy::push
