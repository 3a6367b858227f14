#include "ctl_command.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::ctl {

namespace {

struct Verb {
    const char* name;
    control::RequestKind kind;
};

constexpr Verb kVerbs[] = {
    {"status", control::RequestKind::Status}, {"start", control::RequestKind::Start},
    {"stop", control::RequestKind::Stop},     {"show", control::RequestKind::Show},
    {"quit", control::RequestKind::Quit},
};

Command UsageError(const QString& text) {
    Command command;
    command.error = text;
    return command;
}

// Columns a character takes in a terminal: two for the wide East Asian ones.
int DisplayWidth(const QString& text) {
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        width += c.isLowSurrogate() ? 0 : (wide ? 2 : 1);
    }
    return width;
}

QString Duration(qint64 seconds) {
    return u"%1:%2:%3"_s.arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QStringList StatusRow(const QString& folder, const control::Reply& reply) {
    if (reply.outcome == control::Reply::Outcome::NoClient)
        return {folder, u"-"_s, u"not-running"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, {}};
    if (reply.outcome == control::Reply::Outcome::Failed || !reply.answer.value("ok"_L1).toBool())
        return {folder, u"-"_s, u"no-answer"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, {}};
    const control::Status status = control::StatusFromAnswer(reply.answer);
    return {folder,
            status.account.isEmpty() ? u"-"_s : status.account,
            status.phase,
            status.loop,
            status.level ? QString::number(*status.level) : u"-"_s,
            QString::number(status.battles),
            QString::number(qRound64(status.expPerHour)),
            status.nextLevelSec ? Duration(*status.nextLevelSec) : u"-"_s,
            status.lastLog};
}

} // namespace

QString Usage() {
    return u"usage: xingye-ctl status [--json] DIR...\n"
           "       xingye-ctl start DIR [--monster WHICH] [--skill WHICH]\n"
           "       xingye-ctl start DIR --temple METHOD | --credit PROJECT\n"
           "       xingye-ctl stop DIR | show DIR | quit DIR\n"
           "       xingye-ctl plan DIR [start|stop]\n"
           "DIR is a client's working folder (its --workdir). WHICH is a list position (1 is the\n"
           "first) or a name, as xingye --start wild takes them. METHOD is a temple method 0 to "
           "3,\n"
           "PROJECT a credit project 0 to 2 (or a part of their names, as the windows list them).\n"
           "plan DIR shows the plan of the folder's client; start and stop start or stop it.\n"
           "Exit codes: 0 every folder answered, 1 a folder has no running client, 2 usage,\n"
           "3 a client refused or did not answer in time.\n"_s;
}

Command ParseCommand(const QStringList& arguments) {
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return UsageError(u"no command given"_s);
    if (args.first() == u"--help"_s || args.first() == u"-h"_s || args.first() == u"help"_s) {
        Command command;
        command.help = true;
        return command;
    }
    Command command;
    if (args.first() == u"plan"_s) {
        command.plan = true;
        command.request.kind = control::RequestKind::Status;
        for (const QString& arg : args.mid(1)) {
            if (arg == u"start"_s && command.folders.size() == 1 &&
                command.request.kind == control::RequestKind::Status)
                command.request.kind = control::RequestKind::PlanStart;
            else if (arg == u"stop"_s && command.folders.size() == 1 &&
                     command.request.kind == control::RequestKind::Status)
                command.request.kind = control::RequestKind::PlanStop;
            else if (arg.startsWith(u"--"_s))
                return UsageError(u"unknown option "_s + arg);
            else if (command.folders.isEmpty())
                command.folders.append(arg);
            else
                return UsageError(u"plan takes one working folder, then start or stop"_s);
        }
        if (command.folders.isEmpty())
            return UsageError(u"no working folder given"_s);
        return command;
    }
    const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) {
        return args.first() == QLatin1StringView(v.name);
    });
    if (verb == std::end(kVerbs))
        return UsageError(u"unknown command "_s + args.first());
    command.request.kind = verb->kind;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool starting = verb->kind == control::RequestKind::Start;
        if (arg == u"--json"_s && verb->kind == control::RequestKind::Status) {
            command.json = true;
        } else if (starting && (arg == u"--monster"_s || arg == u"--skill"_s)) {
            if (i + 1 >= args.size())
                return UsageError(arg + u" needs a value"_s);
            (arg == u"--monster"_s ? command.request.monster : command.request.skill) = args[++i];
        } else if (starting && (arg == u"--temple"_s || arg == u"--credit"_s)) {
            if (i + 1 >= args.size())
                return UsageError(arg + u" needs a value"_s);
            (arg == u"--temple"_s ? command.request.temple : command.request.credit) = args[++i];
        } else if (arg.startsWith(u"--"_s)) {
            return UsageError(u"unknown option "_s + arg);
        } else {
            command.folders.append(arg);
        }
    }
    if (command.folders.isEmpty())
        return UsageError(u"no working folder given"_s);
    const control::Request& r = command.request;
    const int loops = (!r.monster.isEmpty() || !r.skill.isEmpty() ? 1 : 0) +
                      (r.temple.isEmpty() ? 0 : 1) + (r.credit.isEmpty() ? 0 : 1);
    if (loops > 1)
        return UsageError(u"--temple, --credit and --monster/--skill exclude each other"_s);
    if (verb->kind != control::RequestKind::Status && command.folders.size() > 1)
        return UsageError(args.first() + u" takes one working folder"_s);
    return command;
}

QString StatusTable(const QStringList& folders, const QList<control::Reply>& replies) {
    QList<QStringList> rows{{u"FOLDER"_s, u"ACCOUNT"_s, u"PHASE"_s, u"LOOP"_s, u"LEVEL"_s,
                             u"BATTLES"_s, u"EXP/H"_s, u"NEXT LEVEL"_s, u"LAST LOG"_s}};
    for (qsizetype i = 0; i < folders.size() && i < replies.size(); ++i)
        rows.append(StatusRow(folders[i], replies[i]));
    const qsizetype columns = rows.first().size();
    QList<int> widths(columns, 0);
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    QString table;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < columns; ++c) {
            line += row[c];
            if (c + 1 < columns)
                line += QString(widths[c] - DisplayWidth(row[c]) + 2, u' ');
        }
        table += line.trimmed() + u'\n';
    }
    return table;
}

QString PlanLine(const QJsonValue& plan) {
    if (!plan.isObject())
        return u"no plan"_s;
    const QJsonObject object = plan.toObject();
    QString line = u"task %1 of %2: %3"_s.arg(object.value("task"_L1).toInt())
                       .arg(object.value("of"_L1).toInt())
                       .arg(object.value("state"_L1).toString());
    if (object.value("next_start"_L1).isString())
        line += u", next start "_s + object.value("next_start"_L1).toString();
    if (object.value("error"_L1).isString())
        line += u" ("_s + object.value("error"_L1).toString() + u')';
    return line;
}

int Run(const Command& command, Output& output, const AskFunction& ask) {
    QList<control::Reply> replies;
    bool missing = false;
    bool refused = false;
    for (const QString& folder : command.folders) {
        control::Reply reply = ask(folder, command.request);
        if (reply.outcome == control::Reply::Outcome::NoClient) {
            output.err += u"xingye-ctl: no running client in "_s + folder + u'\n';
            missing = true;
        } else if (reply.outcome == control::Reply::Outcome::Failed) {
            output.err += u"xingye-ctl: "_s + folder + u": "_s + reply.error + u'\n';
            refused = true;
        } else if (!reply.answer.value("ok"_L1).toBool()) {
            output.err += u"xingye-ctl: "_s + folder + u": "_s +
                          reply.answer.value("error"_L1).toString() + u'\n';
            refused = true;
        }
        replies.append(std::move(reply));
    }
    const int code = missing ? kNoClient : (refused ? kRefused : kAllAnswered);
    if (command.plan) {
        for (qsizetype i = 0; i < replies.size(); ++i)
            if (replies[i].outcome == control::Reply::Outcome::Answered &&
                replies[i].answer.value("ok"_L1).toBool() &&
                command.request.kind == control::RequestKind::Status)
                output.out += command.folders[i] + u": "_s +
                              PlanLine(replies[i].answer.value("plan"_L1)) + u'\n';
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
            row = control::StatusAnswer(control::StatusFromAnswer(reply.answer));
            row.remove(u"ok"_s);
            row.insert(u"running"_s, true);
        } else {
            row.insert(u"running"_s, reply.outcome != control::Reply::Outcome::NoClient);
            row.insert(u"error"_s, reply.outcome == control::Reply::Outcome::Answered
                                       ? reply.answer.value("error"_L1).toString()
                                       : reply.error);
        }
        row.insert(u"folder"_s, command.folders[i]);
        array.append(row);
    }
    output.out += QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    return code;
}

} // namespace xy::ctl
