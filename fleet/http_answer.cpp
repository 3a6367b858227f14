#include "http_answer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace xy::fleet {

void Answer(QHttpServerResponder& responder, int status, const QByteArray& type,
            const QByteArray& body, const AnswerHeaders& more) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    // Not no-referrer: with it a browser sends "Origin: null" with the login form and the page's
    // changes, which the gate rightly refuses. Within the fleet's own pages only.
    responder.writeHeader("Referrer-Policy", "same-origin");
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'self'; frame-ancestors 'none'; form-action 'self'");
    if (!type.isEmpty())
        responder.writeHeader("Content-Type", type);
    for (const auto& [key, value] : more)
        responder.writeHeader(key, value);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

void AnswerJson(QHttpServerResponder& responder, int status, const QJsonValue& value) {
    const QByteArray body = value.isArray()
                                ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    Answer(responder, status, "application/json; charset=utf-8", body);
}

} // namespace xy::fleet
