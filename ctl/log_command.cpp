/*
 * Shows the last lines of a folder's status log and, when following, keeps printing new ones from
 * a timer. LogMain parses the arguments and builds a LogFollower, whose Begin either finishes with
 * an exit code or starts the timer and returns -1, after which the application's event loop drives
 * Poll. One reader serves both the tail and the polling, so Begin has to come first. Text reaches
 * the streams through the print function given to the follower.
 */
#include "log_command.h"

#include "ctl/status_log_reader.h"
#include "util/command_help.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace xy::ctl {

namespace {

// Enough for any log the client keeps; more is a slip of the fingers.
constexpr int kMostLines = 1'000'000;

const CommandHelp& Help() {
    static const CommandHelp help{
        u"xingye-ctl log"_s,
        u"[-n 行数] [--follow] [--json] 文件夹"_s,
        u"显示工作文件夹里的状态日志（status.log，客户端写的，和主窗口“状态”里的一样）的最后几行；"
        u"直接读文件，客户端结束后也能看。"_s,
        {{u"-n, --lines 行数"_s, u"显示最后几行，默认 20"_s},
         {u"-f, --follow"_s, u"显示完后继续等着，客户端写一行就显示一行（日志换新文件时也接着显示，"
                             u"还没有日志时等它出现），按 Ctrl+C 结束"_s},
         {u"--json"_s, u"每行一个 JSON 对象：{\"time\": 时间, \"text\": 内容}，供脚本读取"_s},
         {u"--"_s, u"其后的参数是文件夹（文件夹名以 - 开头时用）"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s}},
        {{kAllAnswered, u"已显示"_s},
         {kNoClient, u"没有状态日志，或不是文件夹"_s},
         {kUsage, u"命令行有误"_s}}};
    return help;
}

// Zero is allowed and shows no old lines, which is useful with --follow. Empty text, a number too
// large for int and anything else that toInt rejects give nullopt.
std::optional<int> LineCount(const QString& text) {
    bool ok = false;
    const int count = text.toInt(&ok);
    if (!ok || count < 0 || count > kMostLines)
        return std::nullopt;
    return count;
}

} // namespace

// Unlike the health parser this one starts right after the program: the first plain argument is
// taken as the command word and dropped, whatever it says. So "-n 50 log DIR" works, because -n
// has already consumed the 50.
LogCommand ParseLogCommand(const QStringList& arguments) {
    LogCommand command;
    bool wordSeen = false;
    bool optionsEnd = false;
    QStringList folders;
    const QStringList args = arguments.mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            if (wordSeen)
                folders.append(arg);
            wordSeen = true;
            continue;
        }
        // Only long options are split at "=": "--lines=50" gives the name "--lines" and the value
        // "50", while "-n=50" stays whole and is later rejected for its value "=50".
        const qsizetype equals = arg.startsWith(u"--"_s) ? arg.indexOf(u'=') : -1;
        const QString name = equals > 0 ? arg.left(equals) : arg;
        if (name == u"--"_s) {
            optionsEnd = true;
        } else if (name == u"--help"_s || name == u"-h"_s) {
            command.help = true;
            return command;
        } else if ((name == u"--follow"_s || name == u"-f"_s) && equals < 0) {
            command.follow = true;
        } else if (name == u"--json"_s && equals < 0) {
            // A switch given a value, such as "--json=1", fails this test and ends as an unknown
            // option.
            command.json = true;
        } else if (name == u"-n"_s || name == u"--lines"_s || arg.startsWith(u"-n"_s)) {
            // The value comes from after "=", from the rest of "-n50", or from the next argument,
            // in that order. The next argument is taken whatever it looks like, so "-n --json" is
            // reported as a bad line count. When the option is repeated, the last count holds.
            QString value;
            if (equals > 0)
                value = arg.mid(equals + 1);
            else if (name != u"-n"_s && name != u"--lines"_s)
                value = arg.mid(2); // -n50
            else if (i + 1 < args.size())
                value = args[++i];
            else {
                command.error = name + u" 后面缺少行数"_s;
                return command;
            }
            const std::optional<int> count = LineCount(value);
            if (!count) {
                command.error =
                    u"行数须是 0 到 %1 的整数：%2"_s.arg(kMostLines).arg(VisibleText(value));
                return command;
            }
            command.lines = *count;
        } else {
            command.error = UnknownOptionProblem(arg);
            return command;
        }
    }
    if (folders.isEmpty())
        command.error = NoFolderProblem();
    else if (folders.size() > 1)
        command.error = OneFolderProblem(u"log"_s);
    else
        command.folder = folders.first();
    return command;
}

QString LogUsage() {
    return HelpText(Help());
}

QString LogUsageErrorText(const QString& problem) {
    return UsageErrorText(Help(), problem);
}

// The stamp is 10 characters of date, a space and 8 of time, 19 in all, so the text proper starts
// at index 20. A line without a valid stamp is kept whole and gets a null time in JSON. The JSON
// form skips VisibleText because the encoder escapes control characters itself, and being compact
// it stays on one line.
QString LogLineText(const QString& line, bool json) {
    // The client starts each line with its local date and time.
    constexpr qsizetype kStamp = 19;
    const QDateTime time = line.size() > kStamp && line[kStamp] == u' '
                               ? QDateTime::fromString(line.left(kStamp), u"yyyy-MM-dd HH:mm:ss"_s)
                               : QDateTime();
    if (!json)
        return VisibleText(line) + u'\n';
    const QJsonObject object{
        {u"time"_s, time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue()},
        {u"text"_s, time.isValid() ? line.mid(kStamp + 1) : line}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

LogFollower::LogFollower(const LogCommand& command, PrintFunction print, QObject* parent)
    : QObject(parent), m_command(command), m_print(std::move(print)),
      m_reader(std::make_unique<StatusLogReader>(command.folder)), m_poll(new QTimer(this)) {
    m_poll->setInterval(kFollowPollMs);
    connect(m_poll, &QTimer::timeout, this, &LogFollower::Poll);
}

// Defined here, where StatusLogReader is a complete type, as the unique_ptr needs for deleting it.
LogFollower::~LogFollower() = default;

// A path that exists but is no folder is refused even when following. A missing folder or log is
// an error only without --follow; with it the follower waits for the log to appear.
int LogFollower::Begin() {
    const QString shown = VisibleText(m_command.folder);
    const QFileInfo folder(m_command.folder);
    if (folder.exists() && !folder.isDir()) {
        m_print({}, u"xingye-ctl: "_s + shown + u": 不是文件夹\n"_s);
        return kNoClient;
    }
    if (!m_reader->Exists() && !m_command.follow) {
        m_print({}, u"xingye-ctl: "_s + shown +
                        (folder.exists() ? u" 中没有状态日志\n"_s : u": 没有这个文件夹\n"_s));
        return kNoClient;
    }
    QStringList lines = m_reader->Tail(m_command.lines);
    if (!m_command.follow) {
        // The last line of a client that was ended while it wrote it counts as a line.
        if (!m_reader->Unfinished().isEmpty() && m_command.lines > 0) {
            // Keeps the count exact: with 3 lines asked for, 3 finished ones and an unfinished one
            // make 4, and the oldest is dropped. When following, the unfinished line is not shown
            // at this point.
            lines.append(m_reader->Unfinished());
            if (lines.size() > m_command.lines)
                lines.removeFirst();
        }
        PrintLines(lines);
        return kAllAnswered;
    }
    PrintLines(lines);
    if (!m_reader->Exists()) {
        m_print({},
                u"xingye-ctl: "_s + shown + u" 中还没有状态日志，等客户端写入（Ctrl+C 结束）\n"_s);
    }
    // Started only after the tail has been printed, so old lines come before new ones.
    m_poll->start();
    return -1;
}

void LogFollower::Poll() {
    PrintLines(m_reader->Poll());
}

// A batch goes out in one call, and a poll that found nothing prints and flushes nothing.
void LogFollower::PrintLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    QString out;
    for (const QString& line : lines)
        out += LogLineText(line, m_command.json);
    m_print(out, {});
}

int LogMain(const QStringList& arguments) {
    const LogCommand command = ParseLogCommand(arguments);
    if (command.help) {
        std::fputs(LogUsage().toUtf8().constData(), stdout);
        return kAllAnswered;
    }
    if (!command.error.isEmpty()) {
        std::fputs(LogUsageErrorText(command.error).toUtf8().constData(), stderr);
        return kUsage;
    }
    LogFollower follower(command, [](const QString& out, const QString& err) {
        // At once, also into a pipe: whoever reads it follows the client.
        std::fputs(out.toUtf8().constData(), stdout);
        // Stdout is usually fully buffered when it is a pipe, so without the flush lines would be
        // held back until the buffer filled.
        std::fflush(stdout);
        std::fputs(err.toUtf8().constData(), stderr);
    });
    const int code = follower.Begin();
    // The follower is a local object and lives until exec returns, which keeps its timer running
    // meanwhile. The event loop needs a QCoreApplication made beforehand.
    return code >= 0 ? code : QCoreApplication::exec();
}

} // namespace xy::ctl
