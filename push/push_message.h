#pragma once

// One message for the player away from the machine: what happened, to which account, when, in a
// title and a short Chinese text, and the same in a fixed machine-readable form.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace xy::push {

struct PushMessage {
    QString event;  // loop-stopped, sign-in-needed, login-refused, … test
    QString reason; // loop-stopped: why; waiting-for-game: closed / reopened; else empty
    QString account;
    QString folder;
    QDateTime time;
    QString title;
    QString text;
    QJsonValue figures = QJsonValue::Null; // the digest's numbers, or null
};

// {"event","reason","account","folder","time","title","text","figures"}: what a webhook receives.
// time is ISO 8601 with the offset; an empty reason is null.
QJsonObject MessageJson(const PushMessage& message);

// Title and text in one piece, for services that take a single text.
QString TitleAndText(const PushMessage& message);

} // namespace xy::push
