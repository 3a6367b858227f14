// A sign-in handed in from elsewhere: a file copied into the working folder while the client
// waits for one, or the content that xingye-ctl sign-in hands over its channel. It is taken only
// when it is what a sign-in of this game leaves; anything else is refused whole, with words that
// say what it is, and the cookie jar is left as it was.

#include "kept_sign_in.h"

#include "cookie_store.h"

#include <QDateTime>

namespace xy {

namespace {

// The domain field of a cookie line, without its marks, lower case.
QByteArray DomainOf(const QByteArray& line) {
    QByteArray domain = line.left(line.indexOf('\t'));
    if (domain.startsWith("#HttpOnly_"))
        domain.remove(0, 10);
    if (domain.startsWith('.'))
        domain.remove(0, 1);
    return domain.toLower();
}

} // namespace

KeptSignIn::Offered KeptSignIn::Check(const QByteArray& bytes) const {
    Offered offered;
    if (bytes.size() > kReadLimit) {
        offered.problem = QStringLiteral("大于 %1 KiB，不是登录文件").arg(kReadLimit / 1024);
        return offered;
    }
    if (bytes.contains('\0') || !QByteArrayView(bytes).isValidUtf8()) {
        offered.problem = QStringLiteral("不是文字，不是登录文件");
        return offered;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int lineNumber = 0;
    int ofTheGame = 0;
    for (QByteArray line : bytes.split('\n')) {
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || (line.startsWith('#') && !line.startsWith("#HttpOnly_")))
            continue;
        const QByteArray plain = line.startsWith("#HttpOnly_") ? line.mid(10) : line;
        const QList<QByteArray> fields = plain.split('\t');
        bool number = false;
        const qint64 expiry = fields.size() == 7 ? fields[4].toLongLong(&number) : 0;
        if (fields.size() != 7 || !number || fields[0].isEmpty() || fields[5].isEmpty()) {
            offered.problem = QStringLiteral("的第 %1 行不是 cookie 行，这不是本程序保存的登录文件")
                                  .arg(lineNumber);
            offered.lines.clear();
            return offered;
        }
        const QByteArray domain = DomainOf(line);
        if (!IsGameDomain(domain)) {
            // Shown by its host only: never a value.
            offered.problem =
                QStringLiteral("的第 %1 行是别的网站（%2）的 cookie，只接受本游戏网站的登录")
                    .arg(lineNumber)
                    .arg(QString::fromUtf8(domain).left(80));
            offered.lines.clear();
            return offered;
        }
        ++ofTheGame;
        if (expiry > now)
            offered.lines.push_back(line);
    }
    if (ofTheGame == 0)
        offered.problem = QStringLiteral("里没有本游戏网站的登录");
    else if (offered.lines.empty())
        offered.problem =
            QStringLiteral("已过期（里面的 cookie 都已到期），请在桌面上重新登录一次");
    return offered;
}

void KeptSignIn::Take(const std::vector<QByteArray>& lines) {
    for (const QByteArray& line : lines)
        CookieStore::Instance().AddLine(line);
    std::lock_guard lock(m_mutex);
    Remember(lines);
    // Written anew at the next renewal, user-only and in this program's own form.
    m_knowsFile = false;
}

} // namespace xy
