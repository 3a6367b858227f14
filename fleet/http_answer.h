#pragma once

// One answer of the fleet's server, with the headers every answer carries: nothing it serves is
// kept, framed, guessed at or told to another site.

#include <QByteArray>
#include <QHttpServerResponder>
#include <QJsonValue>
#include <QList>
#include <QPair>

namespace xy::fleet {

using AnswerHeaders = QList<QPair<QByteArray, QByteArray>>;

void Answer(QHttpServerResponder& responder, int status, const QByteArray& type,
            const QByteArray& body, const AnswerHeaders& more = {});
// An object or an array as compact JSON.
void AnswerJson(QHttpServerResponder& responder, int status, const QJsonValue& value);

} // namespace xy::fleet
