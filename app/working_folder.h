#pragma once

// The client's working folder with its settings folder ckwz and its picture cache
// cktp, and the command line that may move it.

#include <QString>
#include <QStringList>

namespace xy::app {

struct WorkingFolder {
    QString root;       // C:\MoLan on Windows
    QString settings;   // root/ckwz: the twelve settings files
    QString pictures;   // root/cktp: the picture cache
    QString configFile; // root/config.ini unless --config names another file
};

// The folder without an override: C:\MoLan on Windows; elsewhere xdgDataHome/MoLan when
// xdgDataHome is an absolute path, else home/.local/share/MoLan.
QString DefaultWorkingFolder(const QString& xdgDataHome, const QString& home);
// The same from this process's environment.
QString DefaultWorkingFolder();

// The folder tree of a root folder; configFile empty means root/config.ini.
WorkingFolder MakeWorkingFolder(const QString& root, const QString& configFile = {});

// Creates the working folder with ckwz and cktp; folders that exist are left
// alone and failures are not reported. Returns whether all three exist afterwards.
bool CreateWorkingFolders(const WorkingFolder& folder);

// xingye [--workdir DIR] [--config FILE] [--screenshots DIR] [--capture DIR] [--packet-log FILE]
struct CommandLine {
    QString workdir;       // --workdir: replaces the default working folder
    QString configFile;    // --config: replaces <working folder>/config.ini
    QString screenshotDir; // --screenshots: save a picture of every window there and end
    QString captureDir;    // --capture: pictures of the sign-in and logged-in windows, then end
    QString packetLogFile; // --packet-log: every packet both ways, secrets masked, into this file
    bool help = false;
    QString error; // not empty when the arguments could not be understood
};

// arguments[0] is the program.
CommandLine ParseCommandLine(const QStringList& arguments);
QString CommandLineHelp();

// The working folder that the command line selects.
WorkingFolder ResolveWorkingFolder(const CommandLine& commandLine);

} // namespace xy::app
