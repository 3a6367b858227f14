/*
 * Chooses the working folder, derives the paths inside it and creates the folders.
 * ResolveWorkingFolder only computes paths; nothing is made on disk until MakeWorkingFolderRoot or
 * CreateWorkingFolders runs. MakeWorkingFolderRoot has to come first where the root must be
 * private, because mkpath in CreateWorkingFolders would make it with default permissions and an
 * existing folder keeps the mode it has.
 */
#include "working_folder.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace xy::app {

QString DefaultWorkingFolder(const QString& xdgDataHome, const QString& home) {
#ifdef Q_OS_WIN
    Q_UNUSED(xdgDataHome);
    Q_UNUSED(home);
    return u"C:\\MoLan"_s;
#else
    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    if (!xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome + u"/MoLan"_s);
    return QDir::cleanPath(home + u"/.local/share/MoLan"_s);
#endif
}

QString DefaultWorkingFolder() {
    return DefaultWorkingFolder(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

WorkingFolder MakeWorkingFolder(const QString& root, const QString& configFile) {
    const QDir dir(root);
    WorkingFolder folder;
    folder.root = QDir::toNativeSeparators(QDir::cleanPath(root));
    folder.settings = QDir::toNativeSeparators(dir.filePath(u"ckwz"_s));
    folder.pictures = QDir::toNativeSeparators(dir.filePath(u"cktp"_s));
    // A given path is kept exactly as passed, even outside the root; only the default is built
    // from the root.
    folder.configFile =
        configFile.isEmpty() ? QDir::toNativeSeparators(dir.filePath(u"config.ini"_s)) : configFile;
    return folder;
}

bool CreateWorkingFolders(const WorkingFolder& folder) {
    QDir dir;
    bool ok = dir.mkpath(folder.root);
    // The call stands before "&& ok" so that this folder is tried even when the one before failed.
    ok = dir.mkpath(folder.settings) && ok;
    ok = dir.mkpath(folder.pictures) && ok;
    return ok;
}

bool MakeWorkingFolderRoot(const QString& root, QString* why) {
    const QFileInfo info(root);
    if (info.isDir())
        return true;
    // The missing folders from the top down, so that each is made with the mode asked for.
    QStringList missing;
    // Climbs from the wanted folder to the nearest ancestor that exists. With only /a present,
    // /a/b/c gives the list /a/b, /a/b/c, parents first, as mkdir makes one level at a time.
    for (QString path = QDir::cleanPath(info.absoluteFilePath()); !QFileInfo::exists(path);
         path = QFileInfo(path).absolutePath()) {
        missing.prepend(path);
        // The top of a file system is its own parent; without this stop a missing drive would loop
        // forever.
        if (QFileInfo(path).absolutePath() == path)
            break;
    }
    constexpr QFile::Permissions kUserOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& path : std::as_const(missing)) {
        // A failed mkdir is no error if the folder is there now, for instance because another
        // process made it in between.
        if (!QDir().mkdir(path, kUserOnly) && !QFileInfo(path).isDir()) {
            if (why)
                *why = u"无法创建工作文件夹 %1"_s.arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    // Catches a root that exists as a file: the climb ends at once, nothing is listed and the loop
    // above has nothing to report.
    if (!QFileInfo(root).isDir()) {
        if (why)
            *why = u"%1 不是文件夹"_s.arg(QDir::toNativeSeparators(root));
        return false;
    }
    return true;
}

WorkingFolder ResolveWorkingFolder(const CommandLine& commandLine) {
    const QString root = commandLine.workdir.isEmpty()
                             ? DefaultWorkingFolder()
                             : QFileInfo(commandLine.workdir).absoluteFilePath();
    // A relative --config is taken from the current directory, not from the working folder.
    // Without one the text stays empty, which MakeWorkingFolder reads as config.ini in the root.
    const QString config = commandLine.configFile.isEmpty()
                               ? QString()
                               : QFileInfo(commandLine.configFile).absoluteFilePath();
    return MakeWorkingFolder(root, config);
}

} // namespace xy::app
