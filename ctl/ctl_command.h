#pragma once

// The command line of xingye-ctl and what it does:
//   xingye-ctl status [--json] DIR...
//   xingye-ctl start DIR [--monster WHICH] [--skill WHICH] | --temple METHOD | --credit PROJECT
//   xingye-ctl stop DIR | show DIR | quit DIR...
//   xingye-ctl plan DIR [start|stop] (the plan's state also --json)
//   xingye-ctl --help | --version
// (health, bundle, log, bag and stats are commands of their own: ctl/*_command.h)
// Exit codes: 0 every folder answered, 1 a folder has no running client (or is not a folder), 2 a
// usage error, 3 a client refused the request or did not answer in time, or its channel belongs
// to another user. What a client answers is shown with its control characters as visible escapes.

#include "control/control_client.h"
#include "control/control_protocol.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace xy::ctl {

enum ExitCode { kAllAnswered = 0, kNoClient = 1, kUsage = 2, kRefused = 3 };

struct Command {
    control::Request request;
    QStringList folders;
    bool json = false;
    QString error; // not empty: a usage error
    bool help = false;
    bool plan = false; // the plan command: its state, or its start or stop
    bool version = false;
};

// arguments[0] is the program.
Command ParseCommand(const QStringList& arguments);
// The whole help; a usage error with the usage line and a pointer to --help; the version line.
QString Usage();
QString UsageErrorText(const QString& problem);
QString Version();

// The text with control characters (and invisible formatting ones) as visible escapes: \n, \r,
// \t, \e, \xHH, \u{HHHH}.
QString VisibleText(const QString& text);
// The problems of a wrong command line that every command says alike.
QString UnknownOptionProblem(const QString& option); // "未知的选项 --x"
QString NoFolderProblem();                           // "没有给出工作文件夹"
QString OneFolderProblem(const QString& command);    // "log 只能跟一个工作文件夹"
// The first argument (from 1) that is not valid UTF-8, or -1.
int FirstArgumentNotUtf8(int argc, const char* const* argv);

struct Output {
    QString out;
    QString err;
};

// Asks every folder and says what they answered. ask is the channel (tests replace it).
using AskFunction = std::function<control::Reply(const QString& folder, const control::Request&)>;
int Run(const Command& command, Output& output, const AskFunction& ask);

// The status table's text in the player's words, one account a row (folder, account, phase, loop,
// level, battles, experience per hour, time to the next level, last log line).
QString StatusTable(const QStringList& folders, const QList<control::Reply>& replies);

// One line of a status answer's plan: "第 2/4 项：进行中，下次开始 …", or "没有计划".
QString PlanLine(const QJsonValue& plan);

} // namespace xy::ctl
