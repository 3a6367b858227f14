#pragma once

// The command line's help, one style for every program of the client:
//
//   用法：PROGRAM [选项]
//   one line that says what the program does
//
//   选项：
//     --name VALUE   what it does (continuation lines start under the text)
//
//   退出码：
//     0  what it means
//
// and the version line, "PROGRAM VERSION", with the version the build was made with.

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace xy {

struct CommandHelp {
    struct Option {
        QString names; // "--workdir DIR", "-h, --help"
        QString text;  // "\n" starts a continuation line
    };
    struct ExitCode {
        int code = 0;
        QString text;
    };

    QString program;
    QString arguments = QStringLiteral("[选项]"); // what follows the program on the usage line
    QString description;
    QList<Option> options;
    QList<ExitCode> exitCodes;
};

// The usage line: "用法：PROGRAM [选项]".
QString UsageLine(const CommandHelp& help);
// The whole help, ending with a line end.
QString HelpText(const CommandHelp& help);
// What a wrong command line prints on stderr: the problem, the usage line and where the help is.
QString UsageErrorText(const CommandHelp& help, const QString& problem);
// The usage line and where the help is, for a program that prints its problem itself.
QString UsageHint(const CommandHelp& help);

// The help's lines of a parser's options: "--name VALUE" and the description, whose "\n" starts a
// continuation line.
QList<CommandHelp::Option> HelpOptionsOf(const QList<QCommandLineOption>& options);
// Why a parser refused the arguments (arguments[0] is the program), in the help's words.
QString ParseProblem(const QCommandLineParser& parser, const QStringList& arguments);

// The version of the build, as the project names it ("1.0").
QString ProgramVersion();
// "PROGRAM VERSION" and a line end.
QString VersionText(const QString& program);

// Columns a text takes in a terminal: two for each wide East Asian character.
int TerminalWidth(const QString& text);

} // namespace xy
