#include "control_address.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// The longest path a Unix socket address holds (sun_path is 104 bytes on macOS, 108 on Linux,
// with its terminating zero).
constexpr qsizetype kLongestSocketPath = 103;

QString FolderKey(const QString& absoluteFolder) {
    QString key = absoluteFolder;
#ifdef Q_OS_WIN
    key = key.toLower();
#endif
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

} // namespace

QString ControlServerName(const QString& workingFolder) {
    // The same folder named in another way (relative, through a link) is the same channel.
    QFileInfo info(workingFolder);
    QString folder = info.canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
    return u"xingye-"_s + FolderKey(folder);
#else
    const QString inFolder = QDir(folder).filePath(QString::fromLatin1(kSocketFileName));
    if (QFile::encodeName(inFolder).size() <= kLongestSocketPath)
        return inFolder;
    // Not the shared temporary folder, where another user could take the name first: the user's
    // runtime folder, which only the user may enter (Qt makes it and checks owner and mode).
    // Looked up once: Qt warns at every look when $XDG_RUNTIME_DIR is not set.
    static const QString runtime =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return QDir(runtime).filePath(u"xingye-"_s + FolderKey(folder) + u".sock"_s);
#endif
}

} // namespace xy::control
