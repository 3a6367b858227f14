#pragma once

// The client's working folder with its settings folder ckwz and its picture cache
// cktp, and the command line that may move it.

#include "app/command_line.h"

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

// Makes the working folder itself when it does not exist yet, and every missing folder above it,
// each readable by the user alone (0700): before its lock and its control channel, which live in
// it. A folder that exists is left as it is. False with the reason when it cannot be made.
bool MakeWorkingFolderRoot(const QString& root, QString* why);

// The working folder that the command line selects.
WorkingFolder ResolveWorkingFolder(const CommandLine& commandLine);

} // namespace xy::app
