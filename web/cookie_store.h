#pragma once

// The process-wide cookie jar. Every HTTP request and plain download sends the cookies of it that
// match its address and stores every cookie that its response sets; the sign-in browser feeds it
// the session cookies that the login page leaves. Cookies are secrets: only the kept sign-in
// (web/kept_sign_in.h) reads them back, into a file that is the user's alone; they never reach a
// log.

#include <QNetworkCookie>
#include <QUrl>

#include <vector>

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

    // Every cookie of the jar, one line of the Netscape cookie file format each (HttpOnly ones
    // with their "#HttpOnly_" mark), for the kept sign-in only.
    std::vector<QByteArray> Lines() const;
    // Adds one such line; false for a line that is not one.
    bool AddLine(const QByteArray& line);

private:
    CookieStore() = default;
};

} // namespace xy
