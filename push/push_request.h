#pragma once

// The HTTP request a service receives for one message, built from its row of the table.

#include "push/push_channel.h"
#include "push/push_message.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace xy::push {

struct PushRequest {
    QString url;
    QList<QByteArray> headers; // "Name: value"
    QByteArray body;
};

// nowMs: the moment of the send, milliseconds since the epoch (the signatures carry it).
PushRequest BuildPushRequest(const PushChannel& channel, const PushMessage& message, qint64 nowMs);

// DingTalk's signature of a send: Base64 of HMAC-SHA256 over "timestamp\nsecret" keyed with the
// secret, percent-encoded for the address. timestampMs in milliseconds.
QByteArray DingTalkSignature(qint64 timestampMs, const QString& secret);
// Feishu's: Base64 of HMAC-SHA256 of nothing, keyed with "timestamp\nsecret". In seconds.
QByteArray FeishuSignature(qint64 timestampSeconds, const QString& secret);

} // namespace xy::push
