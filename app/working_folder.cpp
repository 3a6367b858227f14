#include "working_folder.h"

#include <QCommandLineParser>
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
    folder.configFile =
        configFile.isEmpty() ? QDir::toNativeSeparators(dir.filePath(u"config.ini"_s)) : configFile;
    return folder;
}

bool CreateWorkingFolders(const WorkingFolder& folder) {
    QDir dir;
    bool ok = dir.mkpath(folder.root);
    ok = dir.mkpath(folder.settings) && ok;
    ok = dir.mkpath(folder.pictures) && ok;
    return ok;
}

namespace {

struct Options {
    QCommandLineOption workdir{u"workdir"_s,
                               u"The working folder (settings, pictures, config.ini)."_s, u"DIR"_s};
    QCommandLineOption config{u"config"_s,
                              u"The service settings file instead of "
                              u"<working folder>/config.ini."_s,
                              u"FILE"_s};
    QCommandLineOption screenshots{u"screenshots"_s,
                                   u"Save a picture of every window into DIR and end."_s, u"DIR"_s};
    QCommandLineOption capture{u"capture"_s,
                               u"Save pictures of the sign-in window and of the logged-in main "
                               u"window into DIR and end."_s,
                               u"DIR"_s};
    QCommandLineOption packetLog{
        u"packet-log"_s, u"Write every packet both ways (secrets masked) into FILE."_s, u"FILE"_s};
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Show this help."_s};
};

void Describe(QCommandLineParser& parser, const Options& options) {
    parser.setApplicationDescription(u"星野王国挂机助手"_s);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.workdir);
    parser.addOption(options.config);
    parser.addOption(options.screenshots);
    parser.addOption(options.capture);
    parser.addOption(options.packetLog);
    parser.addOption(options.help);
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    Options options;
    QCommandLineParser parser;
    Describe(parser, options);
    CommandLine result;
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = u"Unexpected argument: "_s + parser.positionalArguments().first();
        return result;
    }
    result.help = parser.isSet(options.help);
    result.workdir = parser.value(options.workdir);
    result.configFile = parser.value(options.config);
    result.screenshotDir = parser.value(options.screenshots);
    result.captureDir = parser.value(options.capture);
    result.packetLogFile = parser.value(options.packetLog);
    if (parser.isSet(options.workdir) && result.workdir.isEmpty())
        result.error = u"--workdir needs a folder"_s;
    else if (parser.isSet(options.config) && result.configFile.isEmpty())
        result.error = u"--config needs a file"_s;
    else if (parser.isSet(options.screenshots) && result.screenshotDir.isEmpty())
        result.error = u"--screenshots needs a folder"_s;
    else if (parser.isSet(options.capture) && result.captureDir.isEmpty())
        result.error = u"--capture needs a folder"_s;
    else if (parser.isSet(options.packetLog) && result.packetLogFile.isEmpty())
        result.error = u"--packet-log needs a file"_s;
    return result;
}

QString CommandLineHelp() {
    return u"Usage: xingye [--workdir DIR] [--config FILE] [--screenshots DIR] [--capture DIR]\n"
           u"              [--packet-log FILE]\n"
           u"  --workdir DIR      the working folder (settings files in ckwz, pictures in cktp,\n"
           u"                     config.ini); default C:\\MoLan on Windows, else\n"
           u"                     $XDG_DATA_HOME/MoLan or ~/.local/share/MoLan\n"
           u"  --config FILE      the service settings instead of <working folder>/config.ini\n"
           u"  --screenshots DIR  save a picture of every window into DIR and end\n"
           u"  --capture DIR      play as usual, save pictures of the sign-in window and of the\n"
           u"                     logged-in main window into DIR, then end\n"
           u"  --packet-log FILE  write every packet both ways into FILE from the start, one\n"
           u"                     readable line each, secrets masked\n"_s;
}

WorkingFolder ResolveWorkingFolder(const CommandLine& commandLine) {
    const QString root = commandLine.workdir.isEmpty()
                             ? DefaultWorkingFolder()
                             : QFileInfo(commandLine.workdir).absoluteFilePath();
    const QString config = commandLine.configFile.isEmpty()
                               ? QString()
                               : QFileInfo(commandLine.configFile).absoluteFilePath();
    return MakeWorkingFolder(root, config);
}

} // namespace xy::app
