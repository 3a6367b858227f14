/*
 * Asks the clients of several work folders for their status in parallel, judges each reply by one
 * rule and reports a line or a JSON object per folder. HealthMain parses the arguments and hands
 * RunHealth both the way of asking and the current time, so the judging itself reads no clock and
 * opens no channel. HealthOf turns each reply into a FolderHealth, from which the text and the
 * JSON are both made. Replies are matched to folders by index alone, so they must keep the
 * folders' order throughout.
 */
#include "health_command.h"

#include "control/status_words.h"
#include "util/command_help.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>
#include <iterator>
#include <memory>

using namespace Qt::StringLiterals;

namespace xy::ctl {

namespace {

// Built on the first call and kept; the full help and the usage error text both draw on this one
// description.
const CommandHelp& Help() {
    static const CommandHelp help{
        u"xingye-ctl health"_s,
        u"[--json] 文件夹..."_s,
        u"按进展判断每个文件夹的账号是否正常：客户端应答，并且循环在规定时间内有进展（一场战斗、"
        u"一次神殿或一轮刷学分在预计时间的三倍之内），或处于它说明过的状态（已停止、计划完成、"
        u"等待游戏开放、登录中、防沉迷）。所有文件夹同时询问，客户端卡死也在 5 秒内给出结果。"_s,
        {{u"--json"_s, u"以 JSON 输出，每个文件夹一项"_s},
         {u"--"_s, u"其后的参数都是文件夹（文件夹名以 - 开头时用）"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s}},
        {{kAllHealthy, u"每个文件夹都正常"_s},
         {kNotAllHealthy, u"有文件夹停滞或无应答"_s},
         {kUsage, u"命令行有误"_s}}};
    return help;
}

QString HealthWord(control::Health health) {
    switch (health) {
    case control::Health::Healthy:
        return u"健康"_s;
    case control::Health::Stalled:
        return u"停滞"_s;
    case control::Health::Unreachable:
        return u"无应答"_s;
    }
    return {};
}

// How each way a folder was or was not asked is named in the JSON and said on the line.
struct OutcomeWords {
    control::Reply::Outcome outcome;
    const char* name;
    const char* text; // when no status came with it
};

// The Failed row has to stay last, because WordsOf falls back to the last row for an outcome that
// the table lacks. The Answered text appears only when an answer arrived without a usable status,
// for example with "ok" false.
constexpr OutcomeWords kOutcomeWords[] = {
    {control::Reply::Outcome::Answered, "answered", "客户端的应答有误"},
    {control::Reply::Outcome::NoClient, "not-running", "没有正在运行的客户端"},
    {control::Reply::Outcome::NotAFolder, "not-a-folder", "不是文件夹"},
    {control::Reply::Outcome::Forbidden, "permission-denied", "控制通道属于其他用户"},
    {control::Reply::Outcome::Failed, "no-answer", "客户端没有及时应答"},
};

const OutcomeWords& WordsOf(control::Reply::Outcome outcome) {
    for (const OutcomeWords& words : kOutcomeWords)
        if (words.outcome == outcome)
            return words;
    return kOutcomeWords[std::size(kOutcomeWords) - 1];
}

QString UnreachableText(control::Reply::Outcome outcome) {
    return QString::fromUtf8(WordsOf(outcome).text);
}

QString OutcomeName(control::Reply::Outcome outcome) {
    return QString::fromLatin1(WordsOf(outcome).name);
}

} // namespace

// Skips the program and the command word, so the word must already stand at index 1. Options and
// folders may be mixed, as in "DIR1 --json DIR2", until "--" turns everything after it into
// folders. A lone "-" counts as a folder too.
HealthCommand ParseHealthCommand(const QStringList& arguments) {
    HealthCommand command;
    bool optionsEnd = false;
    for (const QString& arg : arguments.mid(2)) {
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            command.folders.append(arg);
        } else if (arg == u"--"_s) {
            optionsEnd = true;
        } else if (arg == u"--json"_s) {
            command.json = true;
        } else if (arg == u"--help"_s || arg == u"-h"_s) {
            // Returning at once means that help needs no folder and that nothing after it is
            // checked; an unknown option before it still wins.
            command.help = true;
            return command;
        } else {
            command.error = UnknownOptionProblem(arg);
            return command;
        }
    }
    if (command.folders.isEmpty())
        command.error = NoFolderProblem();
    return command;
}

QString HealthUsage() {
    return HelpText(Help());
}

QString HealthUsageErrorText(const QString& problem) {
    return xy::UsageErrorText(Help(), problem);
}

// Runs a local event loop, so a QCoreApplication must exist. With no folders nothing is waited for
// and the list comes back empty.
QList<control::Reply> AskAllAtOnce(const QStringList& folders, int timeoutMs) {
    QList<control::Reply> replies(folders.size());
    QList<bool> done(folders.size(), false);
    qsizetype waiting = folders.size();
    QEventLoop loop;
    // Declared after the loop and the lists that the reply handlers capture by reference, so the
    // askers are destroyed before them.
    std::vector<std::unique_ptr<control::ControlAsker>> askers;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        auto asker = std::make_unique<control::ControlAsker>(folders[i]);
        QObject::connect(asker.get(), &control::ControlAsker::replied, &loop,
                         [&, i](const control::Reply& reply) {
                             // A second reply for the same folder must not lower the count again,
                             // or the loop would end while another folder is still waiting.
                             if (done[i])
                                 return;
                             done[i] = true;
                             replies[i] = reply;
                             if (--waiting == 0)
                                 loop.quit();
                         });
        // Connected before asking, so that a reply given during Ask itself is counted as well.
        asker->Ask({control::RequestKind::Status, {}, {}}, timeoutMs);
        askers.push_back(std::move(asker));
    }
    // Each asker gives up after timeoutMs; this is the last word should one not.
    QTimer::singleShot(timeoutMs + 500, &loop, &QEventLoop::quit);
    // If every reply came during Ask, quit() was called on a loop not yet running and had no
    // effect; entering it now would wait for the timer. With the default of 4000 ms that timer
    // fires at 4500 ms, within the 5 seconds the help promises.
    if (waiting > 0)
        loop.exec();
    for (qsizetype i = 0; i < folders.size(); ++i)
        if (!done[i])
            replies[i] = {control::Reply::Outcome::Failed, {}, u"no answer in time"_s};
    return replies;
}

// The status stays empty unless the client answered with "ok" true. The rule then receives a null
// pointer, while the outcome is kept to tell why there is no status.
FolderHealth HealthOf(const control::Reply& reply, const QDateTime& now) {
    FolderHealth health;
    health.outcome = reply.outcome;
    if (reply.outcome == control::Reply::Outcome::Answered && reply.answer.value("ok"_L1).toBool())
        health.status = control::StatusFromAnswer(reply.answer);
    health.verdict = control::JudgeHealth(health.status ? &*health.status : nullptr, now);
    return health;
}

// Without a status the outcome supplies the words; otherwise the verdict's reason picks the
// sentence, and a reason not listed here falls through to the phase text.
QString HealthText(const FolderHealth& health) {
    const control::HealthVerdict& verdict = health.verdict;
    QString detail;
    if (!health.status) {
        detail = UnreachableText(health.outcome);
    } else {
        const control::Status& status = *health.status;
        const QString loop = control::LoopText(status.loop);
        if (verdict.why == "advancing"_L1)
            detail = u"%1，%2前有进展"_s.arg(loop, control::SpanText(verdict.quietSec));
        else if (verdict.why == "no-progress"_L1)
            detail = u"%1已 %2没有进展（超过 %3）"_s.arg(loop, control::SpanText(verdict.quietSec),
                                                         control::SpanText(verdict.allowedSec));
        else if (verdict.why == "idle"_L1)
            detail = u"已登录，没有在挂机"_s;
        else if (verdict.why == "over-use"_L1)
            detail = u"%1，防沉迷提示后暂停"_s.arg(loop);
        else if (verdict.why == "no-record"_L1)
            detail = u"%1，没有进展记录"_s.arg(loop);
        else
            detail = control::PhaseText(status.phase);
    }
    // Escaped as a whole, since the detail can hold text that came from the client.
    return HealthWord(verdict.health) + u"  "_s + VisibleText(detail);
}

QJsonObject HealthJson(const QString& folder, const FolderHealth& health) {
    const control::HealthVerdict& verdict = health.verdict;
    QJsonObject object{{u"folder"_s, folder},
                       {u"health"_s, control::HealthName(verdict.health)},
                       {u"why"_s, verdict.why},
                       {u"channel"_s, OutcomeName(health.outcome)}};
    // Zero quiet seconds is a real value, progress just now, and only a negative number becomes
    // null. The allowed time differs: there zero also becomes null.
    object.insert(u"quiet_s"_s,
                  verdict.quietSec >= 0 ? QJsonValue(verdict.quietSec) : QJsonValue());
    object.insert(u"allowed_s"_s,
                  verdict.allowedSec > 0 ? QJsonValue(verdict.allowedSec) : QJsonValue());
    // Without a status these keys are absent rather than null, so a reader has to test for them.
    if (health.status) {
        const control::Status& status = *health.status;
        object.insert(u"phase"_s, status.phase);
        object.insert(u"loop"_s, status.loop);
        object.insert(u"battles"_s, status.battles);
        object.insert(u"last_progress"_s,
                      status.lastProgress.isValid()
                          ? QJsonValue(status.lastProgress.toString(Qt::ISODateWithMs))
                          : QJsonValue());
    }
    return object;
}

// Nothing is printed here: the result is appended to output and returned as an exit code. An empty
// folder list would count as healthy, but the parser turns that into a usage error first.
int RunHealth(const HealthCommand& command, Output& output, const AskAllFunction& askAll,
              const QDateTime& now) {
    const QList<control::Reply> replies = askAll(command.folders);
    bool allHealthy = true;
    QJsonArray array;
    for (qsizetype i = 0; i < command.folders.size(); ++i) {
        // A list shorter than the folders is tolerated: a folder without a reply is judged on a
        // default one, so it still gets its line. All folders are measured against the same now.
        const FolderHealth health =
            HealthOf(i < replies.size() ? replies[i] : control::Reply{}, now);
        allHealthy = allHealthy && health.verdict.health == control::Health::Healthy;
        if (command.json)
            array.append(HealthJson(command.folders[i], health));
        else
            output.out += VisibleText(command.folders[i]) + u"  "_s + HealthText(health) + u'\n';
    }
    // One array for the whole run, even for a single folder, so the output parses as one document.
    if (command.json)
        output.out += QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    return allHealthy ? kAllHealthy : kNotAllHealthy;
}

// Stops at "--", since what follows can only be folders. An option's separate value is not
// recognised as such: for "-n 50 log DIR" the result is "50".
QString CommandWord(const QStringList& arguments) {
    for (const QString& arg : arguments.mid(1)) {
        if (arg == u"--"_s)
            return {};
        if (!arg.startsWith(u'-') || arg == u"-"_s)
            return arg;
    }
    return {};
}

int HealthMain(const QStringList& arguments) {
    // The command word first, wherever it was given.
    QStringList ordered = arguments;
    // The search starts at 1 so that a program path equal to the word is not hit, and the word
    // must be present. "--json health DIR" becomes "health --json DIR", the order the parser
    // expects; a later folder named "health" stays, as only the first match is moved.
    ordered.removeAt(ordered.indexOf(u"health"_s, 1));
    ordered.insert(1, u"health"_s);
    const HealthCommand command = ParseHealthCommand(ordered);
    if (command.help) {
        std::fputs(HealthUsage().toUtf8().constData(), stdout);
        return kAllHealthy;
    }
    if (!command.error.isEmpty()) {
        std::fputs(HealthUsageErrorText(command.error).toUtf8().constData(), stderr);
        return kUsage;
    }
    Output output;
    // The lambda is needed because a std::function with one parameter cannot use the default
    // timeout of AskAllAtOnce.
    const int code = RunHealth(
        command, output, [](const QStringList& folders) { return AskAllAtOnce(folders); },
        QDateTime::currentDateTime());
    std::fputs(output.out.toUtf8().constData(), stdout);
    std::fputs(output.err.toUtf8().constData(), stderr);
    return code;
}

} // namespace xy::ctl
