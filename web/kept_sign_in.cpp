#include "kept_sign_in.h"

#include "cookie_store.h"
#include "util/private_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace xy {

namespace {

constexpr char kHeader[] = "# xingye kept sign-in: cookies of the game's sign-in, user only\n";

QByteArray CookieDomain(const QByteArray& line) {
    QByteArray domain = line.left(line.indexOf('\t'));
    if (domain.startsWith("#HttpOnly_"))
        domain.remove(0, 10);
    if (domain.startsWith('.'))
        domain.remove(0, 1);
    return domain.toLower();
}

QList<QByteArray> Fields(const QByteArray& line) {
    return line.split('\t');
}

#ifdef Q_OS_UNIX
QString ErrorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

// Words for the status log when the kept file is in the way of keeping the sign-in.
QString RefusalText(const QString& path, const QString& problem, bool folder) {
    const QString shown = QDir::toNativeSeparators(path);
    if (folder)
        return QStringLiteral("保存的登录 %1 %2，没有使用；这次登录也无法保存，"
                              "下次启动仍需登录。请删除或改名这个文件夹")
            .arg(shown, problem);
    return QStringLiteral("保存的登录 %1 %2，未使用，需要重新登录（登录后会重新保存为 0600）")
        .arg(shown, problem);
}

bool StillValid(const QByteArray& line) {
    const QList<QByteArray> fields = Fields(line);
    if (fields.size() != 7)
        return false;
    bool ok = false;
    const qint64 expiry = fields[4].toLongLong(&ok);
    // A cookie without an expiry belongs to one browser session: it is not kept.
    return ok && expiry > QDateTime::currentSecsSinceEpoch();
}

bool RemoveBrowserProfile(const QString& folder, QString* why) {
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link is removed, never followed.
    const bool removed = info.isSymLink() || !info.isDir() ? QFile::remove(folder)
                                                           : QDir(folder).removeRecursively();
    if (!removed && why != nullptr)
        *why = QStringLiteral("无法删除浏览器资料 %1").arg(QDir::toNativeSeparators(folder));
    return removed;
}

} // namespace

KeptSignIn::KeptSignIn(const QString& folder, const QStringList& gameHosts)
    : m_file(QDir(folder).filePath(FileName())),
      m_browser(QDir(folder).filePath(BrowserFolderName())) {
    for (const QString& host : gameHosts) {
        const QString name = QUrl(QStringLiteral("http://") + host).host().toLower();
        if (!name.isEmpty() && !m_hosts.contains(name))
            m_hosts.append(name);
    }
}

bool KeptSignIn::IsGameDomain(const QByteArray& domain) const {
    const QString name = QString::fromUtf8(domain);
    if (name.isEmpty())
        return false;
    return std::any_of(m_hosts.begin(), m_hosts.end(), [&](const QString& host) {
        if (host == name)
            return true;
        // An address has no domains: ".0.0.1" is no domain of 127.0.0.1.
        if (!QHostAddress(host).isNull() || !QHostAddress(name).isNull())
            return false;
        // A domain cookie that covers the host, or a host below it.
        return host.endsWith(QLatin1Char('.') + name) || name.endsWith(QLatin1Char('.') + host);
    });
}

std::vector<QByteArray> KeptSignIn::KeptLines() const {
    std::vector<QByteArray> kept;
    for (const QByteArray& line : CookieStore::Instance().Lines())
        if (IsGameDomain(CookieDomain(line)) && StillValid(line))
            kept.push_back(line);
    std::sort(kept.begin(), kept.end());
    return kept;
}

bool KeptSignIn::OnlyForThisSession() const {
    bool anyOfTheGame = false;
    for (const QByteArray& line : CookieStore::Instance().Lines()) {
        if (!IsGameDomain(CookieDomain(line)))
            continue;
        if (StillValid(line))
            return false;
        const QList<QByteArray> fields = Fields(line);
        anyOfTheGame = anyOfTheGame || (fields.size() == 7 && fields[4] == "0");
    }
    return anyOfTheGame;
}

void KeptSignIn::Remember(const std::vector<QByteArray>& lines) {
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = Fields(line);
        const Text value = fields.size() == 7 ? fields[6].toStdString() : Text();
        if (!value.empty() && std::find(m_values.begin(), m_values.end(), value) == m_values.end())
            m_values.push_back(value);
    }
}

KeptSignIn::Restored KeptSignIn::Restore(QString* why) {
    // A write cut by a kill left the whole cookies beside the file: they never outlive a start.
    RemovePrivateFileLeftovers(m_file);
    const PrivateFileRead read = ReadPrivateFile(m_file, kReadLimit);
    if (read.outcome == PrivateFileRead::Missing)
        return Restored::None;
    if (read.outcome == PrivateFileRead::Refused) {
        if (why != nullptr)
            *why = RefusalText(m_file, read.problem, QFileInfo(m_file).isDir());
        return Restored::Refused;
    }
    const QByteArray& bytes = read.bytes;
    std::vector<QByteArray> restored;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty() || (line.startsWith('#') && !line.startsWith("#HttpOnly_")))
            continue;
        // Only the game's cookies go into the jar, whatever else the file was made to hold.
        if (!IsGameDomain(CookieDomain(line)) || !StillValid(line))
            continue;
        if (CookieStore::Instance().AddLine(line))
            restored.push_back(line);
    }
    // The jar may still drop a line it was given (a field it does not take): only what it then
    // holds counts as a kept sign-in.
    const bool held = !restored.empty() && !KeptLines().empty();
    std::lock_guard lock(m_mutex);
    std::sort(restored.begin(), restored.end());
    m_written = restored;
    m_knowsFile = true;
    Remember(restored);
    return held ? Restored::Yes : Restored::None;
}

bool KeptSignIn::Renew(QString* why) {
    const std::vector<QByteArray> lines = KeptLines();
    std::lock_guard lock(m_mutex);
    Remember(lines);
    if (m_knowsFile && lines == m_written)
        return true;
    QString reason;
    bool ok = true;
    if (lines.empty()) {
        ok = RemovePrivateFile(m_file, &reason);
    } else {
        QByteArray bytes = kHeader;
        for (const QByteArray& line : lines)
            bytes += line + '\n';
        ok = WritePrivateFile(m_file, bytes, &reason);
    }
    if (!ok) {
        if (why != nullptr)
            *why = QStringLiteral("无法保存登录到 %1（%2）")
                       .arg(QDir::toNativeSeparators(m_file), reason);
        return false;
    }
    m_written = lines;
    m_knowsFile = true;
    return true;
}

bool KeptSignIn::Forget(QString* why) {
    std::lock_guard lock(m_mutex);
    m_written.clear();
    m_knowsFile = true;
    // The temporary names of a cut write hold the same cookies: they go too.
    QString reason;
    bool ok = RemovePrivateFile(m_file, &reason);
    if (!ok && why != nullptr)
        *why = QStringLiteral("无法删除保存的登录：%1").arg(reason);
    if (!RemoveBrowserProfile(m_browser, ok ? why : nullptr))
        ok = false;
    return ok;
}

QString KeptSignIn::PrepareBrowserProfile(QString* why) const {
    const QString shown = QDir::toNativeSeparators(m_browser);
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(m_browser);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        if (why != nullptr)
            *why = QStringLiteral("无法创建浏览器资料文件夹 %1（%2）").arg(shown, ErrorText());
        return {};
    }
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        if (why != nullptr)
            *why =
                QStringLiteral("浏览器资料 %1 不是本用户的文件夹，登录页不会记住登录").arg(shown);
        return {};
    }
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), S_IRWXU) != 0) {
        if (why != nullptr)
            *why =
                QStringLiteral("浏览器资料 %1 的权限无法改为 0700，登录页不会记住登录").arg(shown);
        return {};
    }
#else
    if (!QDir().mkpath(m_browser)) {
        if (why != nullptr)
            *why = QStringLiteral("无法创建浏览器资料文件夹 %1").arg(shown);
        return {};
    }
#endif
    return m_browser;
}

std::vector<Text> KeptSignIn::Values() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

// A sign-in handed in from elsewhere (a file copied into the working folder while the client
// waits for one, or the text xingye-ctl sign-in hands over the channel) is taken only when it is
// what a sign-in of this game leaves; anything else is refused whole, with words that say what it
// is.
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
        const QByteArray domain = CookieDomain(line);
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

bool ForgetKeptSignIn(const QString& folder, QString* why) {
    return KeptSignIn(folder, {}).Forget(why);
}

} // namespace xy
