#pragma once

// Who may use the fleet's server: every request shows the fleet's token, as the cookie the page
// got, as "Authorization: Bearer TOKEN" (scripts, Prometheus), or once in the address
// (?token=…, from xingye-fleet --print-url), which is traded at once for the cookie by a
// redirect to the same address without it. A change (POST) made with the cookie must come with
// the page's own Origin; a script's bearer token is not sent by a browser on its own, so a POST
// with it may come without one (but never with another site's). An address that showed a wrong
// token kMaxFailures times within a minute is refused for the rest of that minute, right token
// or not. A wrong token is logged by the address it came from, never by what it was.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <deque>

namespace xy::fleet {

inline constexpr char kCookieName[] = "xingye_fleet";

struct GateRequest {
    QByteArray method; // GET, POST, …
    QByteArray path;   // without the query
    QByteArray query;  // what follows "?", undecoded
    QByteArray cookie;
    QByteArray authorization;
    QByteArray origin;
    QByteArray host;
    QString address; // where the request came from
};

struct GateVerdict {
    enum class Kind {
        Pass,   // serve it
        Trade,  // answer with status, headers (the cookie, the address without the token)
        Refuse, // answer with status and body
    };
    Kind kind = Kind::Refuse;
    int status = 401;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

class RequestGate {
public:
    static constexpr int kMaxFailures = 10;
    static constexpr qint64 kFailureWindowMs = 60'000;
    // Past this many addresses with failures, those of more than a minute ago are forgotten.
    static constexpr int kKeptAddresses = 1024;

    RequestGate(QByteArray token, bool tls);

    GateVerdict Check(const GateRequest& request, qint64 nowMs);
    // The login form's token (POST /login): the cookie and a way to the page, or a refusal.
    GateVerdict Login(const GateRequest& request, const QByteArray& givenToken, qint64 nowMs);

    // The cookie that carries the token, as Set-Cookie says it.
    QByteArray CookieHeader() const;

private:
    bool Blocked(const QString& address, qint64 nowMs);
    GateVerdict Failed(const QString& address, qint64 nowMs);
    bool OriginMatches(const GateRequest& request) const;

    QByteArray m_token;
    bool m_tls;
    QHash<QString, std::deque<qint64>> m_failures;
};

// The value of one cookie in a Cookie header; empty when it is not there.
QByteArray CookieValue(const QByteArray& header, const QByteArray& name);

} // namespace xy::fleet
