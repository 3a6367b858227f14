/*
 * Finds reasons not to start, using only the file system, the settings file and environment
 * variables. CheckStart goes from the working folder to the settings file and then to its
 * contents, and returns the first problem as text. DisplayAvailable answers separately whether
 * windows can be shown, and NoDisplayMessage words the refusal.
 */
#include "start_checks.h"

#include "app/config_placeholders.h"
#include "app/service_settings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace xy::app {

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QString CheckStart(const WorkingFolder& folder) {
    const QFileInfo root(folder.root);
    // A folder that does not exist yet passes, since MakeWorkingFolderRoot can make it; only
    // something else under that name is refused.
    if (root.exists() && !root.isDir())
        return u"工作文件夹 %1 不是文件夹。请用 --workdir 指定一个文件夹。"_s.arg(
            QDir::toNativeSeparators(folder.root));
    const QFileInfo config(folder.configFile);
    const QString file = QDir::toNativeSeparators(folder.configFile);
    // Tested before readability, so that a missing file gets the instructions for writing one and
    // a folder or unreadable file gets the short message below.
    if (!config.exists())
        return u"找不到设置文件 %1。\n"
               u"请照 dist/config.ini.example 写一份 config.ini 放在那里（或用 --config "
               u"指定它），填上运营方的登录页、游戏网站、网页接口、资源服务器、游戏服务器"
               u"和网关的地址（见 docs/使用说明.md）。"_s.arg(file);
    if (!config.isFile() || !config.isReadable())
        return u"无法读取设置文件 %1。"_s.arg(file);
    // A copy of the example that still holds its addresses would only fail to reach them.
    return PlaceholderMessage(folder.configFile,
                              PlaceholderKeys(LoadServiceSettings(folder.configFile)));
}

bool DisplayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A variable that is set but empty counts as no display.
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return x11 || wayland;
    // A list such as "wayland;xcb" is tried in order: one that can run is enough.
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        // Drops the options after the colon: "vnc:size=800x600" gives "vnc".
        const QString platform = entry.section(u':', 0, 0).trimmed();
        // Compared by prefix, so variants such as "wayland-egl" are judged by the same display as
        // the plain name.
        if (platform.startsWith(u"xcb"_s)) {
            if (x11)
                return true;
        } else if (platform.startsWith(u"wayland"_s)) {
            if (wayland)
                return true;
        } else {
            return true; // offscreen, vnc, eglfs, linuxfb: no desktop needed
        }
    }
    // Reached when no entry can run, as for "wayland;xcb" with neither variable set.
    return false;
#else
    return true;
#endif
}

// QString::arg fills every %1, so the program's name appears in all three places from one
// argument.
QString NoDisplayMessage(const QString& program) {
    return u"%1: 没有可用的显示（DISPLAY 和 WAYLAND_DISPLAY 都没有设置），窗口无处显示。\n"
           u"请在桌面上启动；没有桌面的机器可以用 xvfb-run -a %1 …，"
           u"或设置 QT_QPA_PLATFORM=offscreen。\n"
           u"用法：%1 --help\n"_s.arg(program);
}

} // namespace xy::app
