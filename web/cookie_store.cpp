#include "cookie_store.h"

#include "curl_setup.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>

namespace xy {

namespace {

bool HasLineBreakOrTab(const QByteArray& part) {
    return part.contains('\t') || part.contains('\r') || part.contains('\n') || part.contains('\0');
}

// Hands one cookie-list command (a cookie line, "ALL", ...) to the shared jar through a handle
// that never performs a transfer.
void ApplyToJar(const QByteArray& command) {
    const detail::EasyHandle handle = detail::NewEasyHandle();
    if (handle)
        curl_easy_setopt(handle.get(), CURLOPT_COOKIELIST, command.constData());
}

} // namespace

CookieStore& CookieStore::Instance() {
    static CookieStore instance;
    return instance;
}

bool CookieStore::Add(const QNetworkCookie& cookie, const QUrl& origin) {
    const QByteArray name = cookie.name();
    const QByteArray value = cookie.value();
    QByteArray domain = cookie.domain().toUtf8();
    if (domain.isEmpty())
        domain = origin.host().toUtf8();
    QByteArray path = cookie.path().toUtf8();
    if (path.isEmpty())
        path = "/";
    if (name.isEmpty() || domain.isEmpty() || domain.startsWith('#') || HasLineBreakOrTab(name) ||
        HasLineBreakOrTab(value) || HasLineBreakOrTab(domain) || HasLineBreakOrTab(path))
        return false;

    // A session cookie has the expiry 0; one that has already expired must not become a session
    // cookie, so its expiry is kept at 1 (long past) and the jar drops it.
    qint64 expiry = 0;
    if (!cookie.isSessionCookie())
        expiry = std::max<qint64>(1, cookie.expirationDate().toSecsSinceEpoch());

    // One line of the Netscape cookie file format, which curl's jar reads field by field.
    QByteArray line;
    if (cookie.isHttpOnly())
        line += "#HttpOnly_";
    line += domain + '\t' + (domain.startsWith('.') ? "TRUE" : "FALSE") + '\t' + path + '\t' +
            (cookie.isSecure() ? "TRUE" : "FALSE") + '\t' + QByteArray::number(expiry) + '\t' +
            name + '\t' + value;
    ApplyToJar(line);
    return true;
}

void CookieStore::Clear() {
    ApplyToJar("ALL");
}

std::vector<QByteArray> CookieStore::Lines() const {
    std::vector<QByteArray> lines;
    const detail::EasyHandle handle = detail::NewEasyHandle();
    if (!handle)
        return lines;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return lines;
    for (curl_slist* item = list; item != nullptr; item = item->next)
        lines.emplace_back(item->data);
    curl_slist_free_all(list);
    return lines;
}

bool CookieStore::AddLine(const QByteArray& line) {
    QByteArray fields = line;
    if (fields.startsWith("#HttpOnly_"))
        fields.remove(0, 10);
    const QList<QByteArray> parts = fields.split('\t');
    if (parts.size() != 7 || parts[0].isEmpty() || parts[0].startsWith('#') || parts[5].isEmpty() ||
        line.contains('\r') || line.contains('\n') || line.contains('\0'))
        return false;
    bool number = false;
    parts[4].toLongLong(&number);
    if (!number)
        return false;
    // The jar lists a cookie of no path as "/" but keeps it apart from one of "/": given as
    // "/", a later line of the same cookie replaces it, and what is kept restores the same.
    if (parts[2].isEmpty()) {
        QList<QByteArray> withPath = parts;
        withPath[2] = "/";
        ApplyToJar(line.left(line.size() - fields.size()) + withPath.join('\t'));
        return true;
    }
    ApplyToJar(line);
    return true;
}

} // namespace xy
