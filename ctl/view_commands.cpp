#include "view_commands.h"

#include "ctl/aligned_table.h"
#include "stats/figure_rows.h"
#include "stats/figures_json.h"
#include "util/command_help.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::ctl {

namespace {

const CommandHelp& BagHelp() {
    static const CommandHelp help{
        u"xingye-ctl bag"_s,
        u"[--json] 文件夹"_s,
        u"显示正在运行的客户端的宠物背包：六个位置的宠物名字、等级和升级还需的经验，"
        u"和宠物背包窗口里的一样。"_s,
        {{u"--json"_s, u"以 JSON 输出，键保持英文，供脚本读取"_s},
         {u"--"_s, u"其后的参数是文件夹（文件夹名以 - 开头时用）"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s}},
        {{kAllAnswered, u"客户端已应答"_s},
         {kNoClient, u"文件夹里没有正在运行的客户端，或不是文件夹"_s},
         {kUsage, u"命令行有误"_s},
         {kRefused, u"客户端拒绝了请求、没有及时应答，或控制通道属于其他用户"_s}}};
    return help;
}

const CommandHelp& StatsHelp() {
    static const CommandHelp help{
        u"xingye-ctl stats"_s,
        u"[--today] [--json] 文件夹"_s,
        u"显示正在运行的客户端的统计：战斗次数、经验、每小时的数字和时长，"
        u"和统计窗口里的一样（默认是本次的）。"_s,
        {{u"--today"_s, u"显示今天的数字"_s},
         {u"--json"_s, u"以 JSON 输出，键保持英文，供脚本读取"_s},
         {u"--"_s, u"其后的参数是文件夹（文件夹名以 - 开头时用）"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s}},
        BagHelp().exitCodes};
    return help;
}

const CommandHelp& HelpOf(control::RequestKind kind) {
    return kind == control::RequestKind::Stats ? StatsHelp() : BagHelp();
}

QString Json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace

ViewCommand ParseViewCommand(const QStringList& arguments) {
    ViewCommand command;
    bool wordSeen = false;
    bool optionsEnd = false;
    QStringList folders;
    for (const QString& arg : arguments.mid(1)) {
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            if (!wordSeen) {
                wordSeen = true;
                command.kind =
                    arg == u"stats"_s ? control::RequestKind::Stats : control::RequestKind::Bag;
            } else {
                folders.append(arg);
            }
        } else if (arg == u"--"_s) {
            optionsEnd = true;
        } else if (arg == u"--json"_s) {
            command.json = true;
        } else if (arg == u"--today"_s) {
            command.today = true;
        } else if (arg == u"--help"_s || arg == u"-h"_s) {
            command.help = true;
        } else {
            command.error = UnknownOptionProblem(arg);
        }
    }
    if (command.help || !command.error.isEmpty())
        return command;
    if (command.today && command.kind != control::RequestKind::Stats)
        command.error = u"--today 只能和 stats 一起用"_s;
    else if (folders.isEmpty())
        command.error = NoFolderProblem();
    else if (folders.size() > 1)
        command.error = OneFolderProblem(control::RequestName(command.kind));
    else
        command.folder = folders.first();
    return command;
}

QString ViewUsage(control::RequestKind kind) {
    return HelpText(HelpOf(kind));
}

QString ViewUsageErrorText(control::RequestKind kind, const QString& problem) {
    return UsageErrorText(HelpOf(kind), problem);
}

QString BagTable(const QList<control::BagPet>& pets) {
    if (pets.isEmpty())
        return u"宠物背包还没有列出（打开宠物窗口或开始挂机后就有）\n"_s;
    QList<QStringList> rows{{u"位置"_s, u"名字"_s, u"等级"_s, u"升级还需经验"_s}};
    for (const control::BagPet& pet : pets) {
        const QString toNext = pet.topLevel           ? u"满级"_s
                               : pet.experienceToNext ? QString::number(*pet.experienceToNext)
                                                      : u"-"_s;
        rows.append({QString::number(pet.slot), pet.name.isEmpty() ? u"-"_s : pet.name,
                     pet.level ? QString::number(*pet.level) : u"-"_s, toNext});
    }
    return AlignedTable(rows);
}

QString StatsTable(const stats::StatsSummary& summary, bool today) {
    QList<QStringList> rows{{u"项目"_s, today ? u"今天"_s : u"本次"_s}};
    for (const stats::FigureRow& row : stats::FigureRows(summary))
        rows.append({row.caption, today ? row.today : row.session});
    return AlignedTable(rows);
}

QJsonObject StatsJson(const QString& folder, const stats::StatsSummary& summary, bool today) {
    QJsonObject object = stats::PeriodJson(today ? summary.today : summary.session);
    const QJsonObject figures = stats::FiguresJson(summary);
    object.insert(u"folder"_s, folder);
    object.insert(u"period"_s, today ? u"today"_s : u"session"_s);
    object.insert(u"first_pet_level"_s, figures.value("first_pet_level"_L1));
    object.insert(u"next_level_s"_s, figures.value("next_level_s"_L1));
    return object;
}

int RunView(const ViewCommand& command, Output& output, const AskFunction& ask) {
    // The one way of asking and of saying why a client did not answer, as every request has it.
    Command asking;
    asking.request.kind = command.kind;
    asking.folders = {command.folder};
    control::Reply reply;
    const int code = Run(asking, output, [&](const QString& folder, const control::Request& r) {
        reply = ask(folder, r);
        return reply;
    });
    if (code != kAllAnswered)
        return code;
    if (command.kind == control::RequestKind::Bag) {
        const QList<control::BagPet> pets = control::BagFromAnswer(reply.answer);
        if (!command.json) {
            output.out += BagTable(pets);
            return code;
        }
        QJsonArray array;
        for (const control::BagPet& pet : pets)
            array.append(control::BagPetJson(pet));
        output.out += Json({{u"folder"_s, command.folder}, {u"pets"_s, array}});
        return code;
    }
    const stats::StatsSummary summary = stats::FiguresFromJson(reply.answer);
    output.out += command.json ? Json(StatsJson(command.folder, summary, command.today))
                               : StatsTable(summary, command.today);
    return code;
}

int ViewMain(const QStringList& arguments) {
    const ViewCommand command = ParseViewCommand(arguments);
    if (command.help) {
        std::fputs(ViewUsage(command.kind).toUtf8().constData(), stdout);
        return kAllAnswered;
    }
    if (!command.error.isEmpty()) {
        std::fputs(ViewUsageErrorText(command.kind, command.error).toUtf8().constData(), stderr);
        return kUsage;
    }
    Output output;
    const int code = RunView(command, output, [](const QString& folder, const control::Request& r) {
        return control::Ask(folder, r);
    });
    std::fputs(output.out.toUtf8().constData(), stdout);
    std::fputs(output.err.toUtf8().constData(), stderr);
    return code;
}

} // namespace xy::ctl
