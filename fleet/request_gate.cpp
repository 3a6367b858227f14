/*
 * Decides whether a request may go on, from its token, its Origin and the recent failures of its
 * address. Check serves ordinary requests and Login the form; both ask Blocked before they compare
 * a token and record a wrong one through Failed, so they share one count per address. The verdict
 * is only returned: the caller has to send the status, headers and body.
 */
#include "request_gate.h"

#include "fleet/fleet_token.h"

#include <QUrlQuery>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

GateVerdict Refusal(int status, const QString& why) {
    return {GateVerdict::Kind::Refuse, status, {}, why.toUtf8()};
}

// The query without its token, for the address the browser is sent on to: nor under another
// name, pasted twice. The other items stay as they came.
QByteArray WithoutToken(const QByteArray& path, const QByteArray& query, const QByteArray& token) {
    QList<QByteArray> kept;
    for (const QByteArray& item : query.split('&')) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(item);
        const qsizetype equals = decoded.indexOf('=');
        const QByteArray key = equals < 0 ? decoded : decoded.left(equals);
        // Name and value are compared decoded, so a percent-encoded token goes too. With the token
        // abc, "token=abc&x=1&y=abc" leaves "x=1".
        if (item.isEmpty() || key == "token" || decoded.contains(token) || item.contains(token))
            continue;
        kept.append(item);
    }
    return kept.isEmpty() ? path : path + '?' + kept.join('&');
}

} // namespace

QByteArray CookieValue(const QByteArray& header, const QByteArray& name) {
    for (const QByteArray& part : header.split(';')) {
        const QByteArray pair = part.trimmed();
        const qsizetype equals = pair.indexOf('=');
        // The name must match whole, and only the first "=" divides, so a value may itself hold
        // "=".
        if (equals > 0 && pair.left(equals) == name)
            return pair.mid(equals + 1);
    }
    return {};
}

RequestGate::RequestGate(QByteArray token, bool tls) : m_token(std::move(token)), m_tls(tls) {}

// Secure is added only with TLS, since browsers do not send such a cookie back over plain HTTP.
QByteArray RequestGate::CookieHeader() const {
    return QByteArray(kCookieName) + '=' + m_token + "; Path=/; HttpOnly; SameSite=Strict" +
           (m_tls ? "; Secure" : "");
}

bool RequestGate::Blocked(const QString& address, qint64 nowMs) {
    const auto it = m_failures.find(address);
    if (it == m_failures.end())
        return false;
    // Times are appended in order, so the expired ones are at the front. A blocked address gets no
    // new entries, as its callers return before Failed; once the oldest of its ten is a minute
    // old, nine remain and it may try again.
    while (!it->empty() && nowMs - it->front() >= kFailureWindowMs)
        it->pop_front();
    if (it->empty()) {
        m_failures.erase(it);
        return false;
    }
    return static_cast<int>(it->size()) >= kMaxFailures;
}

GateVerdict RequestGate::Failed(const QString& address, qint64 nowMs) {
    // Many addresses that each failed once must not grow the table without end.
    if (m_failures.size() >= kKeptAddresses) {
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            // The newest failure decides: an address stays while even one of its failures is
            // within the window.
            if (it->empty() || nowMs - it->back() >= kFailureWindowMs)
                it = m_failures.erase(it);
            else
                ++it;
        }
    }
    std::deque<qint64>& failures = m_failures[address];
    failures.push_back(nowMs);
    std::fprintf(stderr, "%s\n",
                 qUtf8Printable(u"来自 %1 的请求口令不对（一分钟内第 %2 次）"_s.arg(address).arg(
                     failures.size())));
    return Refusal(401, u"口令不对"_s);
}

bool RequestGate::OriginMatches(const GateRequest& request) const {
    if (request.host.isEmpty())
        return false;
    const QByteArray own = (m_tls ? "https://" : "http://") + request.host;
    return request.origin == own;
}

GateVerdict RequestGate::Check(const GateRequest& request, qint64 nowMs) {
    if (Blocked(request.address, nowMs))
        return Refusal(429, u"口令错误次数过多，请一分钟后再试"_s);

    const bool bearer = request.authorization.startsWith("Bearer ");
    const QByteArray fromHeader = bearer ? request.authorization.mid(7).trimmed() : QByteArray();
    const QUrlQuery query(QString::fromLatin1(request.query));
    const bool inAddress = query.hasQueryItem(u"token"_s);
    const QByteArray fromAddress = query.queryItemValue(u"token"_s, QUrl::FullyDecoded).toUtf8();
    const QByteArray fromCookie = CookieValue(request.cookie, kCookieName);

    // Only one token is tested, the header's before the address's before the cookie's: a wrong
    // token in the address fails even beside a good cookie.
    const QByteArray& shown = bearer ? fromHeader : inAddress ? fromAddress : fromCookie;
    // Showing no token is not counted as a failure, so a first visit does not bring an address
    // nearer to being blocked.
    if (!bearer && !inAddress && fromCookie.isEmpty())
        return Refusal(401, u"需要口令"_s);
    if (!SameSecret(shown, m_token))
        return Failed(request.address, nowMs);

    if (request.method == "POST") {
        // A browser adds the Origin of the page that sent it; a script with the bearer token
        // may send none.
        const bool originOk = request.origin.isEmpty() ? bearer : OriginMatches(request);
        if (!originOk)
            return Refusal(403, u"来源不符"_s);
    }
    // A bearer request passes as it is, even with a token in its address, since a script needs no
    // cookie.
    if (inAddress && !bearer) {
        if (request.method != "GET")
            return Refusal(400, u"口令不能放在地址里"_s);
        return {GateVerdict::Kind::Trade,
                303,
                {{"Set-Cookie", CookieHeader()},
                 {"Location", WithoutToken(request.path, request.query, m_token)}},
                {}};
    }
    return {GateVerdict::Kind::Pass, 200, {}, {}};
}

GateVerdict RequestGate::Login(const GateRequest& request, const QByteArray& givenToken,
                               qint64 nowMs) {
    if (Blocked(request.address, nowMs))
        return Refusal(429, u"口令错误次数过多，请一分钟后再试"_s);
    // Tested before the token, so a form sent from another site does not add a failure to the
    // visitor's address.
    if (!OriginMatches(request))
        return Refusal(403, u"来源不符"_s);
    if (!SameSecret(givenToken, m_token))
        return Failed(request.address, nowMs);
    return {GateVerdict::Kind::Trade, 303, {{"Set-Cookie", CookieHeader()}, {"Location", "/"}}, {}};
}

} // namespace xy::fleet
