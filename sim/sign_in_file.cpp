/*
 * Signs an account in on the simulator's state and writes the resulting session and account
 * cookies to a file. The account is checked first, so an unknown one leaves no folder and no
 * session behind.
 */
#include "sim/sign_in_file.h"

#include "sim/state.h"
#include "sim/web_site.h"
#include "util/private_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace xy::sim {

namespace {

// As a browser with 记住我 ticked keeps them: the host's own cookies, with an expiry.
QByteArray CookieLine(const QString& host, bool httpOnly, const QByteArray& name,
                      const QByteArray& value, qint64 expiry) {
    // Tab-separated fields: host, subdomains too, path, secure only, expiry, name, value. The
    // #HttpOnly_ prefix is part of the format and does not make the line a comment.
    return (httpOnly ? QByteArray("#HttpOnly_") : QByteArray()) + host.toUtf8() +
           "\tFALSE\t/\tFALSE\t" + QByteArray::number(expiry) + '\t' + name + '\t' + value + '\n';
}

} // namespace

bool WriteSignInFile(detail::State& state, const QString& host, const QString& folder,
                     const QString& account, QString* why) {
    const std::optional<std::uint32_t> known = state.AccountOf(account);
    if (!known) {
        *why = QStringLiteral("no account %1 is served").arg(account);
        return false;
    }
    // Only a folder made here gets its rights narrowed; an existing one keeps its own.
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder)) {
            *why = QStringLiteral("cannot make the folder %1").arg(folder);
            return false;
        }
        ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    }
    const QByteArray session = state.SignIn(*known);
    const QByteArray uin = "o" + account.toUtf8();
    state.NoteCookieSet(session);
    state.NoteCookieSet(uin);
    const int lifetime = state.Options().sessionLifetimeSeconds;
    // A lifetime of 0 means the session does not expire, but the cookie still needs a date:
    // 2592000 seconds, or 30 days, from now.
    const qint64 expiry =
        QDateTime::currentSecsSinceEpoch() + (lifetime > 0 ? lifetime : 30 * 24 * 3600);
    const QByteArray text = "# xingye kept sign-in: cookies of the game's sign-in, user only\n" +
                            CookieLine(host, true, detail::kSessionCookie, session, expiry) +
                            CookieLine(host, false, "xy_uin", uin, expiry);
    QString reason;
    if (!WritePrivateFile(QDir(folder).filePath(QStringLiteral("sign-in.cookies")), text,
                          &reason)) {
        *why = reason;
        return false;
    }
    return true;
}

} // namespace xy::sim
