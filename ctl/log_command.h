#pragma once

// xingye-ctl log [-n N] [--follow] [--json] DIR: the status log the client keeps in its working
// folder (status.log, and status.log.1 before it), read from the files, so that it works whether
// or not the client still runs. --follow prints the lines the client adds as it writes them, on
// across its rotation, and waits for a log that is not there yet (a client not started yet).
//
//   2027-01-04 15:02:11 战斗结束             one line as the client wrote it
//   {"time":"2027-01-04T15:02:11","text":"战斗结束"}   with --json, one object a line
//
// Exit codes: 0 shown (--follow runs until it is ended), 1 no status log or not a folder, 2 a
// usage error.

#include "ctl/ctl_command.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

namespace xy::ctl {

class StatusLogReader;

inline constexpr int kDefaultLogLines = 20;
// How often --follow looks for new lines.
inline constexpr int kFollowPollMs = 200;

struct LogCommand {
    QString folder;
    int lines = kDefaultLogLines;
    bool follow = false;
    bool json = false;
    bool help = false;
    QString error; // not empty: a usage error
};

// arguments[0] is the program; "log" and the options may come anywhere.
LogCommand ParseLogCommand(const QStringList& arguments);
QString LogUsage();
QString LogUsageErrorText(const QString& problem);

// One line of the log as printed: its control characters as visible escapes, or, for --json, a
// JSON object {"time": ISO 8601 or null, "text"} on one line; with its line end.
QString LogLineText(const QString& line, bool json);

// Prints what the command asks for: the last lines, then, with --follow, every kFollowPollMs the
// lines added since. print receives text for stdout and for stderr, to be written at once.
class LogFollower : public QObject {
    Q_OBJECT
public:
    using PrintFunction = std::function<void(const QString& out, const QString& err)>;

    LogFollower(const LogCommand& command, PrintFunction print, QObject* parent = nullptr);
    ~LogFollower() override;

    // Prints the last lines. The exit code, or -1 while it goes on following.
    int Begin();

private:
    void Poll();
    void PrintLines(const QStringList& lines);

    LogCommand m_command;
    PrintFunction m_print;
    std::unique_ptr<StatusLogReader> m_reader;
    QTimer* m_poll;
};

// The command from the command line: parses, prints, follows and returns the exit code.
int LogMain(const QStringList& arguments);

} // namespace xy::ctl
