#pragma once

// The sign-in kept in the working folder between runs: the cookies that the game's own pages set
// and meant to outlive the browser (those with an expiry), so that the next start, and a
// reconnection that needs a new login key, can call the zone login without a person signing in.
// The file is a secret, kept through the store of private files (util/private_file.h): made
// user-only (0600) before its first byte, written whole or not at all, read only while it is
// still the user's own file, and what a cut write left beside it goes at every start. Beside
// it the sign-in browser may keep its own profile (a folder of mode 0700), so that the
// operator's own "remember me" works as in a desktop browser.
//
//   KeptSignIn kept(folder, {loginHost, gameSite, webApiHost});
//   QString why;
//   if (kept.Restore(&why) == KeptSignIn::Restored::Refused) log(why);
//   ... zone login with the jar ...
//   kept.Renew();     // after the sign-in, and whenever the cookies may have changed
//   kept.Forget();    // 退出登录: the file and the browser profile go

#include "util/text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace xy {

class KeptSignIn {
public:
    // The file and the browser profile's folder in the working folder.
    static QString FileName() { return QStringLiteral("sign-in.cookies"); }
    static QString BrowserFolderName() { return QStringLiteral("browser"); }
    // Only this much of a kept file is read: a few cookies are a few hundred bytes.
    static constexpr qint64 kReadLimit = 64 * 1024;

    // gameHosts: the hosts (with or without a port) whose cookies are the game's; a cookie of any
    // other site is never kept.
    KeptSignIn(const QString& folder, const QStringList& gameHosts);

    QString FilePath() const { return m_file; }
    QString BrowserProfilePath() const { return m_browser; }

    enum class Restored { Yes, None, Refused };
    // Puts the kept cookies into the process's cookie jar, after the leftovers of cut writes are
    // deleted. None: there is no kept file (or it holds no cookie that is still valid). Refused:
    // there is one, but it is not used (a link, a folder, another user's, open to others, larger
    // than kReadLimit); why says so in a line for the status log.
    Restored Restore(QString* why = nullptr);

    // Writes the jar's kept cookies into the file when they differ from what it holds; with none
    // left, the file goes. False with the reason when the file could not be written.
    bool Renew(QString* why = nullptr);

    // Deletes the file, the leftovers of cut writes and the browser profile. False with the
    // reason when one could not go.
    bool Forget(QString* why = nullptr);

    // Makes the browser profile's folder, or checks the one there: a folder of this user's with
    // no access for anyone else (a wider one is narrowed). Empty, with the reason, when it cannot
    // be used; the browser then keeps nothing.
    QString PrepareBrowserProfile(QString* why = nullptr) const;

    // The values of the cookies kept or restored so far, for the masking of the packet log.
    std::vector<Text> Values() const;

    // The lines of the jar that would be kept: a game host's, with an expiry in the future.
    std::vector<QByteArray> KeptLines() const;

    // A sign-in handed in from elsewhere (a file put into the working folder, xingye-ctl sign-in)
    // before it is used: only cookie lines of the game's hosts, at least one still valid.
    // problem, when not empty, says in words that follow "这份登录" why it is refused.
    struct Offered {
        std::vector<QByteArray> lines; // the valid lines, for Take
        QString problem;
    };
    Offered Check(const QByteArray& bytes) const;
    // Puts checked lines into the jar; the file is written anew at the next Renew.
    void Take(const std::vector<QByteArray>& lines);

    // The jar holds the game's sign-in, but only as cookies of this browser session (the login
    // page's own "remember me" was not ticked): nothing of it can be kept.
    bool OnlyForThisSession() const;

private:
    bool IsGameDomain(const QByteArray& domain) const;
    void Remember(const std::vector<QByteArray>& lines);

    QString m_file;
    QString m_browser;
    QStringList m_hosts; // lower case, without ports
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_written; // what the file holds, as far as this run knows
    std::vector<Text> m_values;
    bool m_knowsFile = false;
};

// The same operations on a working folder without a run: `xingye --forget-sign-in`.
bool ForgetKeptSignIn(const QString& folder, QString* why = nullptr);

} // namespace xy
