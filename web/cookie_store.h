#pragma once

// The process-wide cookie jar. Every HTTP request and plain download sends the cookies of it that
// match its address and stores every cookie that its response sets; the sign-in browser feeds it
// the session cookies that the login page leaves. Cookies are secrets: this class offers no way
// to read them back, and they are never written to a file or a log.

#include <QNetworkCookie>
#include <QUrl>

namespace xy {

class CookieStore {
public:
    static CookieStore& Instance();

    // Stores a cookie that the embedded browser received from origin. A cookie without a domain
    // belongs to origin's host only; a domain with a leading "." covers its sub-domains too.
    // An expiry in the past removes the stored cookie of that name, domain and path. Returns false
    // for a cookie that cannot be stored (no name, or a tab or line break in one of its parts).
    bool Add(const QNetworkCookie& cookie, const QUrl& origin);

    // Forgets every cookie.
    void Clear();

private:
    CookieStore() = default;
};

} // namespace xy
