#pragma once

// The command-line help every program of the client gives, in one style:
//
//   用法：xingye-ctl [选项] status|start|stop|show|quit 文件夹...
//   通过工作文件夹的控制通道操作正在运行的客户端……
//   选项：
//     --json           …
//     -h, --help       显示本帮助并退出
//   退出码：
//     0  …
//
// and the version line of --version ("xingye-ctl 1.0"). Nothing here needs a display.

#include <QList>
#include <QString>

#include <utility>

namespace xy {

struct CommandHelp {
    QString program;     // xingye-ctl
    QString arguments;   // what follows "用法：<program> " on the first line
    QString description; // one line
    QList<std::pair<QString, QString>> options; // "--workdir 文件夹", what it does
    QList<std::pair<int, QString>> exitCodes;   // code, what it means
};

// The whole help, ending with a line end.
QString HelpText(const CommandHelp& help);
// The first line of the help and a line pointing at --help: what a usage error prints after the
// error itself.
QString UsageHint(const CommandHelp& help);
// "<program> <version>" with a line end; the version is the project's.
QString VersionText(const QString& program);
QString ProjectVersion();

// Columns a text takes in a terminal: two for each wide East Asian character.
int TerminalWidth(const QString& text);

} // namespace xy
