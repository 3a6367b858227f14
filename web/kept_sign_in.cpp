#include "kept_sign_in.h"

#include "cookie_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString ModeText(unsigned mode) {
    return QStringLiteral("%1").arg(mode & 0777, 4, 8, QLatin1Char('0'));
}

#ifdef Q_OS_UNIX
QString ErrorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads the whole file through a descriptor that is checked before a byte is read: a regular
// file, this user's, with no access for anyone else, and not a symbolic link.
bool ReadPrivateFile(const QString& path, QByteArray* bytes, QString* why, bool* missing) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *missing = errno == ENOENT;
        *why = QStringLiteral("保存的登录 %1 无法读取（%2），需要重新登录")
                   .arg(QDir::toNativeSeparators(path), ErrorText());
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        *why = QStringLiteral("保存的登录 %1 不是普通文件，未使用，需要重新登录")
                   .arg(QDir::toNativeSeparators(path));
        ok = false;
    } else if (ok && info.st_uid != ::geteuid()) {
        *why = QStringLiteral("保存的登录 %1 属于另一个用户，未使用，需要重新登录")
                   .arg(QDir::toNativeSeparators(path));
        ok = false;
    } else if (ok && (info.st_mode & 077) != 0) {
        *why = QStringLiteral("保存的登录 %1 的权限 %2 过宽，其他用户也能读取，未使用；"
                              "请重新登录（会重新保存为 0600）")
                   .arg(QDir::toNativeSeparators(path), ModeText(info.st_mode));
        ok = false;
    }
    while (ok) {
        char buffer[4096];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            *why = QStringLiteral("保存的登录 %1 无法读取（%2），需要重新登录")
                       .arg(QDir::toNativeSeparators(path), ErrorText());
            ok = false;
            break;
        }
        if (count == 0)
            break;
        bytes->append(buffer, count);
        if (bytes->size() > KeptSignIn::kReadLimit) {
            *why = QStringLiteral("保存的登录 %1 过大，不是本程序写的，未使用")
                       .arg(QDir::toNativeSeparators(path));
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

// A new file of mode 0600 beside the kept one, filled, synced and renamed over it.
bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* why) {
    QByteArray pattern = QFile::encodeName(path) + ".new-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // made with mode 0600
    if (fd < 0) {
        *why = ErrorText();
        return false;
    }
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qsizetype written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t count =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            ok = false;
        else
            written += count;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        *why = ErrorText();
    ::close(fd);
    if (ok && ::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        *why = ErrorText();
        ok = false;
    }
    if (!ok)
        ::unlink(pattern.constData());
    return ok;
}
#else
bool ReadPrivateFile(const QString& path, QByteArray* bytes, QString* why, bool* missing) {
    QFile file(path);
    *missing = !file.exists();
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("保存的登录 %1 无法读取，需要重新登录")
                   .arg(QDir::toNativeSeparators(path));
        return false;
    }
    *bytes = file.read(KeptSignIn::kReadLimit + 1);
    return bytes->size() <= KeptSignIn::kReadLimit;
}

bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* why) {
    // The user's profile folder is the user's alone on this platform.
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        *why = file.errorString();
        file.remove();
        return false;
    }
    file.close();
    QFile::remove(path);
    if (!QFile::rename(file.fileName(), path)) {
        *why = file.errorString();
        return false;
    }
    return true;
}
#endif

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
        // The host itself, a domain cookie that covers it, or a host below it.
        return host == name || host.endsWith(QLatin1Char('.') + name) ||
               name.endsWith(QLatin1Char('.') + host);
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

void KeptSignIn::Remember(const std::vector<QByteArray>& lines) {
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = Fields(line);
        const Text value = fields.size() == 7 ? fields[6].toStdString() : Text();
        if (!value.empty() && std::find(m_values.begin(), m_values.end(), value) == m_values.end())
            m_values.push_back(value);
    }
}

KeptSignIn::Restored KeptSignIn::Restore(QString* why) {
    QByteArray bytes;
    QString reason;
    bool missing = false;
    if (!ReadPrivateFile(m_file, &bytes, &reason, &missing)) {
        if (missing)
            return Restored::None;
        if (why != nullptr)
            *why = reason;
        return Restored::Refused;
    }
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
        ok = !QFileInfo::exists(m_file) || QFile::remove(m_file);
        if (!ok)
            reason = QStringLiteral("无法删除");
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
    bool ok = true;
    if ((QFileInfo::exists(m_file) || QFileInfo(m_file).isSymLink()) && !QFile::remove(m_file)) {
        ok = false;
        if (why != nullptr)
            *why = QStringLiteral("无法删除保存的登录 %1").arg(QDir::toNativeSeparators(m_file));
    }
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

bool ForgetKeptSignIn(const QString& folder, QString* why) {
    return KeptSignIn(folder, {}).Forget(why);
}

} // namespace xy
