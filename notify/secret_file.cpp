#include "secret_file.h"

#include "util/ini_lines.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace xy::notify {

namespace {

constexpr qint64 kReadLimit = 1 << 20;

QByteArray Serialise(const QMap<QString, QString>& values) {
    QByteArray bytes = "# 推送的密钥和密码：只有本用户可读，不要复制给别人\n";
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!it.value().isEmpty())
            bytes += it.key().toUtf8() + " = " + it.value().toUtf8().toPercentEncoding() + '\n';
    return bytes;
}

bool Refuse(QString* reason, const QString& why) {
    if (reason != nullptr)
        *reason = why;
    return false;
}

} // namespace

bool OwnerOnly(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 &&
           info.st_uid == ::geteuid();
#else
    const QFileInfo info(path);
    return info.isFile() && !(info.permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                    QFile::WriteGroup | QFile::WriteOther));
#endif
}

SecretFileContent ReadSecretFile(const QString& path) {
    SecretFileContent content;
    const QFileInfo info(path);
    if (!info.exists())
        return content;
    if (!OwnerOnly(path)) {
        content.problem = QStringLiteral("密钥文件 %1 别人也能读取，没有使用；请删除后重新填写密钥")
                              .arg(info.fileName());
        return content;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.problem = QStringLiteral("密钥文件 %1 无法读取").arg(info.fileName());
        return content;
    }
    const QList<QByteArray> lines = file.read(kReadLimit).split('\n');
    for (const QByteArray& raw : lines) {
        const ini::Line line = ini::ReadLine(raw, ini::SecretsSyntax(), false);
        if (line.kind != ini::Line::Kind::Entry)
            continue;
        const QByteArray value = raw.sliced(line.valueStart, line.valueEnd - line.valueStart);
        content.values.insert(line.key.toLower(),
                              QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return content;
}

bool WriteSecretFile(const QString& path, const QMap<QString, QString>& values, QString* reason) {
    const QByteArray bytes = Serialise(values);
    const QString aside = path + QStringLiteral(".new");
#ifdef Q_OS_UNIX
    const QByteArray asideName = QFile::encodeName(aside);
    ::unlink(asideName.constData());
    // The mode is the file's from its creation on: no moment when others could read a byte.
    const int fd = ::open(asideName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Refuse(reason, QStringLiteral("无法创建密钥文件"));
    bool written = ::fchmod(fd, 0600) == 0;
    qsizetype at = 0;
    while (written && at < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        at += n > 0 ? n : 0;
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(asideName.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(asideName.constData());
        return Refuse(reason, QStringLiteral("无法写入密钥文件"));
    }
    return true;
#else
    QFile::remove(aside);
    QFile file(aside);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Refuse(reason, QStringLiteral("无法创建密钥文件"));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(aside);
        return Refuse(reason, QStringLiteral("无法写入密钥文件"));
    }
    file.close();
    QFile::remove(path);
    if (!QFile::rename(aside, path))
        return Refuse(reason, QStringLiteral("无法写入密钥文件"));
    return true;
#endif
}

} // namespace xy::notify
