/*
 * Reads a command line into a Command, puts its request to the client of each folder in turn, and
 * words the replies as a table, a plan line or JSON. ParseCommand and Run meet only in the
 * Command, so a caller deals with its error, help and version before it calls Run. Run reaches
 * clients through the function passed to it, gathers its text in an Output and returns the exit
 * code. Replies and folder names pass through VisibleText on their way into messages and tables,
 * while JSON keeps them as they came.
 */
#include "ctl_command.h"

#include "control/status_words.h"
#include "ctl/aligned_table.h"
#include "util/command_help.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace xy::ctl {

namespace {

struct Verb {
    const char* name;
    control::RequestKind kind;
};

// "plan" asks for the status too, because the plan comes inside the status answer. ParseCommand
// changes the kind to PlanStart or PlanStop when that word follows the folder.
constexpr Verb kVerbs[] = {
    {"status", control::RequestKind::Status}, {"start", control::RequestKind::Start},
    {"stop", control::RequestKind::Stop},     {"show", control::RequestKind::Show},
    {"quit", control::RequestKind::Quit},     {"plan", control::RequestKind::Status},
};

// Starts from a fresh Command, so the folders and options read before the problem are dropped.
Command UsageError(const QString& text) {
    Command command;
    command.error = text;
    return command;
}

// 3725 seconds give "1:02:05". Hours are neither padded nor wrapped into days: 90000 seconds give
// "25:00:00".
QString Duration(qint64 seconds) {
    return u"%1:%2:%3"_s.arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Nine cells, in the order of the heading in StatusTable; the last one, the log line, stays empty.
// A new column has to be added here, in StatusRow and in that heading.
QStringList Dashes(const QString& folder, const QString& phase) {
    return {folder, u"-"_s, phase, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, {}};
}

// The table shows the channel's terms in the player's words (--json keeps the terms).
QStringList StatusRow(const QString& folder, const control::Reply& reply) {
    switch (reply.outcome) {
    case control::Reply::Outcome::NoClient:
        return Dashes(folder, u"未运行"_s);
    case control::Reply::Outcome::NotAFolder:
        return Dashes(folder, u"不是文件夹"_s);
    case control::Reply::Outcome::Forbidden:
        return Dashes(folder, u"无权访问"_s);
    case control::Reply::Outcome::Failed:
        return Dashes(folder, u"无应答"_s);
    case control::Reply::Outcome::Answered:
        break;
    }
    // A client that answered with a refusal has no status to show, so its row reads like one
    // without an answer.
    if (!reply.answer.value("ok"_L1).toBool())
        return Dashes(folder, u"无应答"_s);
    const control::Status status = control::StatusFromAnswer(reply.answer);
    // Both an empty loop and the word "none" mean that nothing runs.
    const bool looping = !status.loop.isEmpty() && status.loop != u"none"_s;
    return {folder, status.account.isEmpty() ? u"-"_s : status.account,
            // A client without windows says so: show cannot raise it, sign-in needs a file.
            control::PhaseText(status.phase) + (status.headless ? u"（无显示）"_s : QString()),
            looping ? control::LoopText(status.loop) : u"-"_s,
            status.level ? QString::number(*status.level) : u"-"_s, QString::number(status.battles),
            QString::number(qRound64(status.expPerHour)),
            status.nextLevelSec ? Duration(*status.nextLevelSec) : u"-"_s, status.lastLog};
}

const CommandHelp& Help() {
    static const CommandHelp help{
        u"xingye-ctl"_s,
        u"[选项] status|quit 文件夹...，start|stop|show 文件夹，或 plan 文件夹 [start|stop]"_s,
        u"通过工作文件夹（客户端的 --workdir）的控制通道操作正在运行的客户端：status 查看状态，"
        u"start 开始刷野（或用 --temple、--credit 开始急速刷级、刷学分），stop 停止循环，"
        u"show 显示窗口，quit 退出客户端；plan 查看计划，plan 文件夹 start / stop 开始或停止计划。"
        u"health 文件夹... 按进展判断账号是否正常（见 xingye-ctl health --help），"
        u"bundle 文件夹 导出诊断包（见 xingye-ctl bundle --help）；"
        u"log 文件夹 显示状态日志，bag 文件夹 显示宠物背包，stats 文件夹 显示统计"
        u"（各见 xingye-ctl log --help 等），"
        u"sign-in 文件夹 --cookies 文件 把保存的登录交给等待登录的客户端（见 xingye-ctl sign-in --help）。"_s,
        {{u"--json"_s, u"status、plan：以 JSON 输出，status 每个文件夹一项；键和状态词保持英文，"
                       u"供脚本读取"_s},
         {u"--monster 怪物"_s, u"start：要打的怪物，列表中的位置（1 为第一个）或名字"_s},
         {u"--skill 技能"_s, u"start：要用的技能，位置或名字"_s},
         {u"--temple 方式"_s, u"start：急速刷级的方式，0 到 3 或名字的一部分"_s},
         {u"--credit 项目"_s, u"start：刷学分的项目，0 到 2 或名字的一部分（如 体能）"_s},
         {u"--"_s, u"其后的参数都是文件夹（文件夹名以 - 开头时用）"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s},
         {u"--version"_s, u"显示版本并退出"_s}},
        {{kAllAnswered, u"每个文件夹的客户端都已应答"_s},
         {kNoClient, u"有文件夹没有正在运行的客户端，或不是文件夹"_s},
         {kUsage, u"命令行有误"_s},
         {kRefused, u"客户端拒绝了请求、没有及时应答，或控制通道属于其他用户"_s}}};
    return help;
}

// The field of the request that an option with a value fills; null for the other options.
QString* OptionField(control::Request& request, const QString& name) {
    // The pointer leads into the request being built, so ParseCommand can store a value without
    // knowing which option it has.
    if (name == u"--monster"_s)
        return &request.monster;
    if (name == u"--skill"_s)
        return &request.skill;
    if (name == u"--temple"_s)
        return &request.temple;
    if (name == u"--credit"_s)
        return &request.credit;
    return nullptr;
}

// {"folder": …, "plan": the status answer's plan or null}, for scripts.
QString PlanJson(const QString& folder, const QJsonObject& answer) {
    const QJsonObject object{{u"folder"_s, folder}, {u"plan"_s, answer.value("plan"_L1)}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// Pads on the left with zeros: 7 with two digits gives "07".
QString Hex(char16_t u, int digits) {
    return QString::number(u, 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

QString Usage() {
    return HelpText(Help());
}

QString UsageErrorText(const QString& problem) {
    return xy::UsageErrorText(Help(), problem);
}

QString Version() {
    return VersionText(Help().program);
}

// ParseBundleCommand uses this text and the two below as well, so a new wording shows in both
// parsers.
QString UnknownOptionProblem(const QString& option) {
    return u"未知的选项 "_s + VisibleText(option);
}

QString NoFolderProblem() {
    return u"没有给出工作文件夹"_s;
}

QString OneFolderProblem(const QString& command) {
    return command + u" 只能跟一个工作文件夹"_s;
}

QString VisibleText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The named escapes must be tested first: the general control test further down covers the
        // same codes and would write a newline as "\x0A".
        if (u == u'\n')
            shown += u"\\n"_s;
        else if (u == u'\r')
            shown += u"\\r"_s;
        else if (u == u'\t')
            shown += u"\\t"_s;
        else if (u == 0x1B)
            shown += u"\\e"_s;
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            shown += u"\\x"_s + Hex(u, 2);
        else if (c.category() == QChar::Other_Format || u == 0x2028 || u == 0x2029)
            shown += u"\\u{"_s + Hex(u, 4) + u'}';
        else
            shown += c;
    }
    return shown;
}

// Looks at the raw bytes, because a conversion to QString replaces invalid ones and a folder name
// changed that way would no longer match the disk. The program's own name at 0 is not checked, and
// -1 means that the rest is valid.
int FirstArgumentNotUtf8(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (!QByteArrayView(argv[i]).isValidUtf8())
            return i;
    }
    return -1;
}

// Works in two stages: the loop collects the words, and the checks after it judge which of them go
// together. The checks have to wait because an option may stand before its verb, as in "--json
// status d".
Command ParseCommand(const QStringList& arguments) {
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return UsageError(u"没有给出命令"_s);
    Command command;
    // Stays empty until a verb is found, which is how the loop tells the verb from the folders
    // after it.
    std::optional<control::RequestKind> kind;
    QString verbName;
    bool jsonGiven = false;
    // The flags record that an option was given, not that it has a value, so "stop d --monster="
    // is still refused.
    bool choiceGiven = false;
    bool otherLoopGiven = false;
    bool planActionGiven = false;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            if (kind) {
                // plan DIR start|stop
                if (command.plan && command.folders.size() == 1 && !planActionGiven &&
                    (arg == u"start"_s || arg == u"stop"_s)) {
                    // Only the first such word after the folder is the action. In "plan start" the
                    // folder is still due, so "start" is taken as its name; in "plan d start stop"
                    // the "stop" becomes a second folder, which the check below refuses.
                    planActionGiven = true;
                    kind = arg == u"start"_s ? control::RequestKind::PlanStart
                                             : control::RequestKind::PlanStop;
                    continue;
                }
                command.folders.append(arg);
                continue;
            }
            // "help" has this meaning only where the verb is expected; after a verb it is a
            // folder's name.
            if (!optionsEnd && arg == u"help"_s) {
                command.help = true;
                return command;
            }
            const auto verb =
                std::find_if(std::begin(kVerbs), std::end(kVerbs),
                             [&](const Verb& v) { return arg == QLatin1StringView(v.name); });
            if (verb == std::end(kVerbs))
                return UsageError(u"未知的命令 "_s + VisibleText(arg));
            kind = verb->kind;
            verbName = arg;
            command.plan = arg == u"plan"_s;
            continue;
        }
        // --name=value is --name value.
        const qsizetype equals = arg.startsWith(u"--"_s) ? arg.indexOf(u'=') : -1;
        const QString name = equals > 0 ? arg.left(equals) : arg;
        if (name == u"--help"_s || name == u"-h"_s) {
            command.help = true;
            return command;
        }
        if (name == u"--version"_s) {
            command.version = true;
            return command;
        }
        if (name == u"--"_s) {
            optionsEnd = true;
        } else if (name == u"--json"_s && equals < 0) {
            // "--json=1" does not get here: it has no field in OptionField either and ends as an
            // unknown option.
            jsonGiven = true;
        } else if (QString* field = OptionField(command.request, name)) {
            // The next word is taken as it stands, even when it looks like an option: "--monster
            // --skill" asks for a monster named "--skill".
            if (equals > 0)
                *field = arg.mid(equals + 1);
            else if (i + 1 < args.size())
                *field = args[++i];
            else
                return UsageError(name + u" 后面缺少值"_s);
            (name == u"--monster"_s || name == u"--skill"_s ? choiceGiven : otherLoopGiven) = true;
            // An empty method or project chooses nothing: it is no wild start in disguise.
            if ((name == u"--temple"_s || name == u"--credit"_s) && field->trimmed().isEmpty())
                return UsageError(name + u" 后面的值是空的"_s);
        } else {
            // A folder whose name starts with "-" comes after "--" (or as ./-name).
            return UsageError(UnknownOptionProblem(arg));
        }
    }
    if (!kind)
        return UsageError(u"没有给出命令"_s);
    command.request.kind = *kind;
    // A plain plan still has the kind Status and may use --json. "plan d start" has become
    // PlanStart by now and may not.
    if (jsonGiven && *kind != control::RequestKind::Status)
        return UsageError(u"--json 只能和 status 或 plan（不带 start、stop）一起用"_s);
    if (choiceGiven && *kind != control::RequestKind::Start)
        return UsageError(u"--monster 和 --skill 只能和 start 一起用"_s);
    if (otherLoopGiven && *kind != control::RequestKind::Start)
        return UsageError(u"--temple 和 --credit 只能和 start 一起用"_s);
    // Counts the ways to choose a loop, not the options: "--monster 1 --skill 2" counts as 1, and
    // "--temple 0" with it makes 2, which is refused. The fields of --temple and --credit can
    // stand for their options because an empty value was refused in the loop.
    if ((choiceGiven ? 1 : 0) + (command.request.temple.isEmpty() ? 0 : 1) +
            (command.request.credit.isEmpty() ? 0 : 1) >
        1)
        return UsageError(u"--temple、--credit 和 --monster/--skill 只能选一种"_s);
    // Needs its own check, since the kind Status of a plain plan would pass the test for several
    // folders below.
    if (command.plan && command.folders.size() > 1)
        return UsageError(u"plan 只能跟一个工作文件夹，后面可以加 start 或 stop"_s);
    command.json = jsonGiven;
    if (command.folders.isEmpty())
        return UsageError(NoFolderProblem());
    // Many accounts are watched and ended at once; a loop is started and stopped one at a time.
    const bool several =
        *kind == control::RequestKind::Status || *kind == control::RequestKind::Quit;
    if (!several && command.folders.size() > 1)
        return UsageError(OneFolderProblem(verbName));
    return command;
}

// Pairs folders and replies by position and stops at the end of the shorter list.
QString StatusTable(const QStringList& folders, const QList<control::Reply>& replies) {
    QList<QStringList> rows{{u"文件夹"_s, u"账号"_s, u"状态"_s, u"循环"_s, u"等级"_s, u"战斗"_s,
                             u"每小时经验"_s, u"升级还需"_s, u"最后日志"_s}};
    for (qsizetype i = 0; i < folders.size() && i < replies.size(); ++i)
        rows.append(StatusRow(folders[i], replies[i]));
    return AlignedTable(rows);
}

// A plan that is null or absent gives the words for no plan. The next start and the error are
// added only when the answer holds them as strings.
QString PlanLine(const QJsonValue& plan) {
    if (!plan.isObject())
        return u"没有计划"_s;
    const QJsonObject object = plan.toObject();
    QString line = u"第 %1/%2 项：%3"_s.arg(object.value("task"_L1).toInt())
                       .arg(object.value("of"_L1).toInt())
                       .arg(control::PlanStateText(object.value("state"_L1).toString()));
    if (object.value("next_start"_L1).isString())
        line += u"，下次开始 "_s + object.value("next_start"_L1).toString();
    if (object.value("error"_L1).isString())
        line += u"（"_s + object.value("error"_L1).toString() + u"）"_s;
    return line;
}

// Asks the folders one after another and goes on after a failure, so one stopped client does not
// hide the others. Problems go to err as they are met; the results go to out once the replies are
// in.
int Run(const Command& command, Output& output, const AskFunction& ask) {
    QList<control::Reply> replies;
    bool missing = false;
    bool refused = false;
    for (const QString& folder : command.folders) {
        control::Reply reply = ask(folder, command.request);
        // What a client or a folder name says reaches the terminal only as visible text.
        const QString shownFolder = VisibleText(folder);
        switch (reply.outcome) {
        case control::Reply::Outcome::NoClient:
            output.err += u"xingye-ctl: "_s + shownFolder + u" 中没有正在运行的客户端\n"_s;
            missing = true;
            break;
        case control::Reply::Outcome::NotAFolder:
            output.err += u"xingye-ctl: "_s + shownFolder + u": 不是文件夹\n"_s;
            missing = true;
            break;
        case control::Reply::Outcome::Forbidden:
        case control::Reply::Outcome::Failed:
            output.err +=
                u"xingye-ctl: "_s + shownFolder + u": "_s + VisibleText(reply.error) + u'\n';
            refused = true;
            break;
        case control::Reply::Outcome::Answered:
            // A refusal arrives as an answer whose "ok" is not true, and counts for the exit code
            // like a channel that could not be used.
            if (!reply.answer.value("ok"_L1).toBool()) {
                output.err +=
                    u"xingye-ctl: "_s + shownFolder + u": "_s +
                    VisibleText(control::ReasonText(reply.answer.value("error"_L1).toString())) +
                    u'\n';
                refused = true;
            }
            break;
        }
        // Failed replies are kept too: the output below finds the folder of a reply by its
        // position.
        replies.append(std::move(reply));
    }
    // A missing client outranks a refusal: when one folder has no client and another refuses, the
    // code is kNoClient.
    const int code = missing ? kNoClient : (refused ? kRefused : kAllAnswered);
    if (command.plan) {
        // Starting or stopping a plan prints nothing on success; the exit code tells the result.
        if (command.request.kind != control::RequestKind::Status)
            return code;
        // A reply without a plan adds nothing here, as its problem already stands in err.
        for (qsizetype i = 0; i < replies.size(); ++i)
            if (replies[i].outcome == control::Reply::Outcome::Answered &&
                replies[i].answer.value("ok"_L1).toBool())
                output.out += command.json
                                  ? PlanJson(command.folders[i], replies[i].answer)
                                  : VisibleText(command.folders[i]) + u": "_s +
                                        VisibleText(PlanLine(replies[i].answer.value("plan"_L1))) +
                                        u'\n';
        return code;
    }
    if (command.request.kind != control::RequestKind::Status)
        return code;
    if (!command.json) {
        output.out += StatusTable(command.folders, replies);
        return code;
    }
    QJsonArray array;
    for (qsizetype i = 0; i < replies.size(); ++i) {
        const control::Reply& reply = replies[i];
        QJsonObject row;
        if (reply.outcome == control::Reply::Outcome::Answered &&
            reply.answer.value("ok"_L1).toBool()) {
            // The row is built again from the parsed status instead of copied, so only what Status
            // carries gets through. "running" takes the place of "ok", which belongs to the
            // channel.
            row = control::StatusAnswer(control::StatusFromAnswer(reply.answer));
            row.remove(u"ok"_s);
            row.insert(u"running"_s, true);
        } else {
            // An answered refusal and a failed exchange both count as running; no client, no
            // folder and a forbidden channel do not.
            row.insert(u"running"_s, reply.outcome == control::Reply::Outcome::Answered ||
                                         reply.outcome == control::Reply::Outcome::Failed);
            // Scripts get the refusal's own term here, while err shows the player's words from
            // ReasonText.
            row.insert(u"error"_s, reply.outcome == control::Reply::Outcome::Answered
                                       ? reply.answer.value("error"_L1).toString()
                                   : reply.outcome == control::Reply::Outcome::NotAFolder
                                       ? u"not a folder"_s
                                       : reply.error);
        }
        // Added after both branches, so failed rows can be matched to their folder as well.
        row.insert(u"folder"_s, command.folders[i]);
        array.append(row);
    }
    output.out += QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    return code;
}

} // namespace xy::ctl
