/*
 * Turns the program's arguments into a CommandLine, with a message for the player in error when
 * they make no sense, and supplies the help text. ParseCommandLine drops the options meant for the
 * Qt toolkit, lets QCommandLineParser split the rest, copies the values out and checks them
 * against each other. StartTask then turns the --start choice into a PlanTask and relies on the
 * name checks made during parsing. The help is a hand-written table apart from the parser, so a
 * new option has to be added to Options, to All(), to the copying in ParseCommandLine and to
 * ClientCommandHelp.
 */
#include "command_line.h"

#include "util/exit_codes.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace xy::app {

namespace {

// An option with a third argument (DIR, FILE, WHICH …) takes a value; one without it is a plain
// switch. The descriptions stay empty because the help is not taken from the parser.
struct Options {
    QCommandLineOption workdir{u"workdir"_s, {}, u"DIR"_s};
    QCommandLineOption config{u"config"_s, {}, u"FILE"_s};
    QCommandLineOption screenshots{u"screenshots"_s, {}, u"DIR"_s};
    QCommandLineOption capture{u"capture"_s, {}, u"DIR"_s};
    QCommandLineOption packetLog{u"packet-log"_s, {}, u"FILE"_s};
    QCommandLineOption start{u"start"_s, {}, u"LOOP"_s};
    QCommandLineOption monster{u"monster"_s, {}, u"WHICH"_s};
    QCommandLineOption skill{u"skill"_s, {}, u"WHICH"_s};
    QCommandLineOption method{u"method"_s, {}, u"WHICH"_s};
    QCommandLineOption pet{u"pet"_s, {}, u"NAME"_s};
    QCommandLineOption project{u"project"_s, {}, u"WHICH"_s};
    QCommandLineOption unattended{u"unattended"_s, {}};
    QCommandLineOption forgetSignIn{u"forget-sign-in"_s, {}};
    QCommandLineOption signInOnly{u"sign-in-only"_s, {}};
    QCommandLineOption exitWhenSignInNeeded{u"exit-when-sign-in-needed"_s, {}};
    QCommandLineOption pushTest{u"push-test"_s, {}};
    QCommandLineOption cascade{u"cascade"_s, {}, u"N"_s};
    QCommandLineOption help{{u"h"_s, u"help"_s}, {}};
    QCommandLineOption version{u"version"_s, {}};

    // What is registered with the parser. An option left out here would be refused as unknown,
    // however well the rest of the code handles it.
    QList<QCommandLineOption> All() const {
        return {workdir,      config,   screenshots, capture,
                packetLog,    start,    monster,     skill,
                unattended,   pushTest, help,        version,
                forgetSignIn, cascade,  signInOnly,  exitWhenSignInNeeded,
                method,       pet,      project};
    }
};

// The toolkit's own options (-platform offscreen, -style fusion …), which QApplication takes
// for itself later: the client's parser leaves them to it.
QStringList WithoutToolkitOptions(const QStringList& arguments) {
    // Names without dashes. These take a value, either after "=" or as the next argument, and that
    // value must be dropped with them: left behind, it would be refused as a surplus argument.
    static const QStringList withValue = {
        u"platform"_s,        u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s,
        u"qwindowgeometry"_s, u"qwindowicon"_s,        u"qwindowtitle"_s,  u"session"_s,
        u"display"_s,         u"geometry"_s,           u"style"_s,         u"stylesheet"_s,
        u"qmljsdebugger"_s};
    // These stand alone, so the argument after them is kept.
    static const QStringList flags = {u"reverse"_s, u"widgetcount"_s};
    QStringList kept;
    // Index 0 is the program's path. It is kept whatever it looks like, because the parser skips
    // the first entry.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The name without its one or two dashes, so that -style and --style are treated alike.
        QString name = argument;
        if (i > 0 && name.startsWith(u'-'))
            name.remove(0, name.startsWith(u"--"_s) ? 2 : 1);
        // "-style=fusion" gives the name "style=fusion" and the bare name "style": one argument is
        // dropped. "-style fusion" has no "=", so the index moves on by one more and both are
        // dropped. If the value is missing at the end of the line, the index passes the end and
        // the loop stops.
        const QString bare = name.section(u'=', 0, 0);
        if (i > 0 && argument.startsWith(u'-') && withValue.contains(bare)) {
            if (!name.contains(u'='))
                ++i; // its value
            continue;
        }
        if (i > 0 && argument.startsWith(u'-') && flags.contains(name))
            continue;
        kept.append(argument);
    }
    return kept;
}

} // namespace

// Reports a problem through error and never prints or exits, which leaves that to the caller.
// After a failed parse or a surplus argument the other fields keep their defaults; after a failed
// check further down they are already filled in, so error has to be looked at before they are
// used.
CommandLine ParseCommandLine(const QStringList& allArguments) {
    const QStringList arguments = WithoutToolkitOptions(allArguments);
    Options options;
    QCommandLineParser parser;
    // Makes -workdir mean --workdir; by default Qt would read it as the single letters w, o, r and
    // so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options.All());
    CommandLine result;
    // parse() returns false for an unknown option or a missing value, where process() would show a
    // message and end the program itself.
    if (!parser.parse(arguments)) {
        result.error = ParseProblem(parser, arguments);
        return result;
    }
    // No argument stands without an option, so a stray word is refused and not ignored. A folder
    // name with an unquoted space ends up here: "--workdir My Folder" leaves "Folder" over.
    if (!parser.positionalArguments().isEmpty()) {
        result.error = u"多余的参数 %1"_s.arg(parser.positionalArguments().first());
        return result;
    }
    result.help = parser.isSet(options.help);
    result.version = parser.isSet(options.version);
    result.unattended = parser.isSet(options.unattended);
    result.forgetSignIn = parser.isSet(options.forgetSignIn);
    result.signInOnly = parser.isSet(options.signInOnly);
    result.exitWhenSignInNeeded = parser.isSet(options.exitWhenSignInNeeded);
    result.pushTest = parser.isSet(options.pushTest);
    // value() gives an empty string for an option that was not given. The checks below therefore
    // ask isSet() as well where an empty value, as in "--config=", has to be told from an absent
    // option.
    result.workdir = parser.value(options.workdir);
    result.configFile = parser.value(options.config);
    result.screenshotDir = parser.value(options.screenshots);
    result.captureDir = parser.value(options.capture);
    result.packetLogFile = parser.value(options.packetLog);
    result.startLoop = parser.value(options.start);
    result.monster = parser.value(options.monster);
    result.skill = parser.value(options.skill);
    result.method = parser.value(options.method);
    result.pet = parser.value(options.pet);
    result.project = parser.value(options.project);
    // Bytes that are not UTF-8 arrive as U+FFFD: the client would play in another folder.
    bool cascadeOk = true;
    // cascade stays 0 and cascadeOk true without the option. With it, "--cascade=" or "--cascade
    // x" makes toInt clear cascadeOk, and "--cascade 100" is converted but fails the range check,
    // as kMaxCascade is 99.
    if (parser.isSet(options.cascade))
        result.cascade = parser.value(options.cascade).toInt(&cascadeOk);
    // The checks form one chain, so the first that fails gives the message. Their order matters:
    // the loop's name is checked before the options that belong to a loop, and those before the
    // method's and project's own names. "--method 1" alone is therefore told that it needs --start
    // temple, and TempleMethodFrom is asked only when the loop is temple. A negative result from
    // it or from CreditProjectFrom means that no such name or number is known.
    const QChar replaced(QChar::ReplacementCharacter);
    if (parser.isSet(options.workdir) && result.workdir.isEmpty())
        result.error = u"--workdir 需要一个文件夹"_s;
    else if (result.workdir.contains(replaced))
        result.error = u"--workdir 的文件夹名不是有效的 UTF-8"_s;
    else if (result.configFile.contains(replaced) || result.packetLogFile.contains(replaced) ||
             result.screenshotDir.contains(replaced) || result.captureDir.contains(replaced))
        result.error = u"文件或文件夹名不是有效的 UTF-8"_s;
    else if (parser.isSet(options.config) && result.configFile.isEmpty())
        result.error = u"--config 需要一个文件"_s;
    else if (parser.isSet(options.screenshots) && result.screenshotDir.isEmpty())
        result.error = u"--screenshots 需要一个文件夹"_s;
    else if (parser.isSet(options.capture) && result.captureDir.isEmpty())
        result.error = u"--capture 需要一个文件夹"_s;
    else if (parser.isSet(options.packetLog) && result.packetLogFile.isEmpty())
        result.error = u"--packet-log 需要一个文件"_s;
    else if (!cascadeOk || result.cascade < 0 || result.cascade > kMaxCascade)
        result.error = u"--cascade 后面须是 0 到 %1 的数"_s.arg(kMaxCascade);
    else if (parser.isSet(options.start) && result.startLoop != u"wild"_s &&
             result.startLoop != u"plan"_s && result.startLoop != u"temple"_s &&
             result.startLoop != u"credit"_s)
        result.error =
            u"--start 只认识 wild（刷野）、temple（急速刷级）、credit（刷学分）和 plan（计划）"_s;
    else if ((parser.isSet(options.monster) || parser.isSet(options.skill)) &&
             result.startLoop != u"wild"_s)
        result.error = u"--monster 和 --skill 要和 --start wild 一起用"_s;
    else if ((parser.isSet(options.method) || parser.isSet(options.pet)) &&
             result.startLoop != u"temple"_s)
        result.error = u"--method 和 --pet 要和 --start temple 一起用"_s;
    else if (parser.isSet(options.project) && result.startLoop != u"credit"_s)
        result.error = u"--project 要和 --start credit 一起用"_s;
    else if (parser.isSet(options.method) && plan::TempleMethodFrom(result.method) < 0)
        result.error =
            u"--method 须是 0 到 %1 或急速刷级方式名字的一部分"_s.arg(plan::kTempleMethods - 1);
    else if (parser.isSet(options.project) && plan::CreditProjectFrom(result.project) < 0)
        result.error =
            u"--project 须是 0 到 %1 或刷学分项目名字的一部分"_s.arg(plan::kCreditProjects - 1);
    else if (result.forgetSignIn &&
             (!result.startLoop.isEmpty() || !result.screenshotDir.isEmpty() ||
              !result.captureDir.isEmpty() || !result.packetLogFile.isEmpty()))
        result.error = u"--forget-sign-in 只能和 --workdir、--config 一起用"_s;
    else if (result.signInOnly &&
             (result.forgetSignIn || result.unattended || !result.startLoop.isEmpty() ||
              !result.screenshotDir.isEmpty() || !result.captureDir.isEmpty()))
        result.error = u"--sign-in-only 需要有人登录，只能和 --workdir、--config 一起用"_s;
    // help and version may be set together with error, as in "--help --cascade 200"; which of them
    // comes first is the caller's choice.
    return result;
}

// Expects a CommandLine whose error is empty. The lookups of method and project are repeated here
// without a check, so a name that ParseCommandLine would have refused would put a negative number
// into the task.
std::optional<plan::PlanTask> StartTask(const CommandLine& commandLine) {
    plan::PlanTask task;
    if (commandLine.startLoop == u"wild"_s) {
        task.kind = plan::TaskKind::Wild;
        // Passed on as typed, a list position or a name: the lists they refer to come only after
        // the login, so they cannot be checked here.
        task.monster = commandLine.monster;
        task.skill = commandLine.skill;
    } else if (commandLine.startLoop == u"temple"_s) {
        task.kind = plan::TaskKind::Temple;
        // No --method means method 0. The empty text is handled apart so that it is never looked
        // up as a name.
        task.method = commandLine.method.isEmpty() ? 0 : plan::TempleMethodFrom(commandLine.method);
        task.pet = commandLine.pet;
    } else if (commandLine.startLoop == u"credit"_s) {
        task.kind = plan::TaskKind::Credit;
        task.project =
            commandLine.project.isEmpty() ? 0 : plan::CreditProjectFrom(commandLine.project);
    } else {
        // "plan" and an empty startLoop both end here, so a caller that has to tell them apart
        // must look at startLoop itself.
        return std::nullopt;
    }
    return task;
}

// One option may have several entries, as --start has one for each loop. The ranges in these texts
// ("0 到 3", "0 到 2") are written out, while the error messages work them out from kTempleMethods
// and kCreditProjects; a change to those constants has to be made here by hand.
CommandHelp ClientCommandHelp() {
    CommandHelp help;
    help.program = u"xingye"_s;
    help.description = u"星野王国挂机助手：在游戏的网页上登录后，替玩家打野怪、刷级、刷学分。"_s;
    help.options = {
        {u"--workdir DIR"_s, u"工作文件夹（ckwz 里是窗口位置，cktp 里是图片，还有 config.ini）；\n"
                             u"默认 Windows 上是 C:\\MoLan，其他系统是 $XDG_DATA_HOME/MoLan\n"
                             u"或 ~/.local/share/MoLan"_s},
        {u"--config FILE"_s, u"用这个文件代替 <工作文件夹>/config.ini"_s},
        {u"--start wild"_s, u"登录并收到列表后，像按了开始按钮一样开始打野怪；\n"
                            u"同时表示无人值守（见 --unattended）"_s},
        {u"--start plan"_s, u"登录后开始工作文件夹里 plan.ini 的计划；同时表示无人值守"_s},
        {u"--monster WHICH"_s, u"要打的野怪：列表里的位置（1 是第一个）或名字；默认第一个"_s},
        {u"--skill WHICH"_s, u"第一只宠物用的技能，写法同上；默认第一个"_s},
        {u"--start temple"_s, u"登录后开始急速刷级；同时表示无人值守"_s},
        {u"--method WHICH"_s, u"急速刷级的方式：0 到 3 或名字的一部分（如 英雄神殿）；默认 0"_s},
        {u"--pet NAME"_s, u"急速刷级要练的宠物的名字；默认方式要的位置上的那只"_s},
        {u"--start credit"_s, u"登录后开始刷学分；同时表示无人值守"_s},
        {u"--project WHICH"_s, u"刷学分的项目：0 到 2 或名字的一部分（如 体能）；默认 0"_s},
        {u"--unattended"_s, u"无人值守：不弹出等待点击的提示框，提示写进状态栏和 stderr，\n"
                            u"需要结束时以下面的退出码结束。没有保存的登录或它已失效时，\n"
                            u"不打开登录窗口，而是等工作文件夹里出现新的 sign-in.cookies\n"
                            u"（或 xingye-ctl sign-in 交来的登录），收到后立即继续"_s},
        {u"--exit-when-sign-in-needed"_s, u"无人值守时需要登录，就以退出码 6 结束，不等待"_s},
        {u"--sign-in-only"_s, u"打开登录窗口，登录后把登录保存在工作文件夹里（sign-in.cookies），\n"
                              u"然后结束（退出码 0），不挂机：给没有显示的服务器用"_s},
        {u"--cascade N"_s, u"主窗口还没有保存过位置时，向右下错开 N 步打开\n"
                           u"（多账号窗口给每个客户端一个 N，窗口就不会叠在一起）"_s},
        {u"--packet-log FILE"_s, u"从一开始把收发的每个包写进 FILE，一行一个，密钥已遮住"_s},
        {u"--screenshots DIR"_s, u"把每个窗口的图片存进 DIR，然后结束"_s},
        {u"--capture DIR"_s, u"照常运行，把登录窗口和登录后的主窗口的图片存进 DIR，然后结束"_s},
        {u"--forget-sign-in"_s,
         u"删除工作文件夹里保存的登录（和登录窗口的浏览器资料），然后结束；\n"
         u"下次启动时需要重新登录。不需要显示器"_s},
        {u"--push-test"_s, u"给工作文件夹里设置的每个推送渠道发一条测试消息，每个渠道一行结果；\n"
                           u"全部送达时退出码 0，否则 1；不需要显示器"_s},
        {u"-h, --help"_s, u"显示这份说明"_s},
        {u"--version"_s, u"显示版本"_s},
    };
    // Service scripts can act on these codes, so an entry has to change together with the code's
    // meaning.
    help.exitCodes = {
        {ExitOk, u"正常结束（关闭主窗口、SIGTERM、Ctrl+C）"_s},
        {ExitFailure,
         u"出了错：删不掉保存的登录、推送测试没有全部送达、没存下图片（防沉迷提示不结束程序）"_s},
        {ExitUsage, u"命令行、工作文件夹或 config.ini 有误，没有显示，或以 root 身份运行"_s},
        {ExitFolderInUse, u"另一个客户端正在使用这个工作文件夹"_s},
        {ExitLoginRefused, u"游戏拒绝了登录（进入服务器次数过多、服务器出错）"_s},
        {ExitNoConnection, u"连不上服务器（游戏服务器、网页接口或更新地址）"_s},
        {ExitSignInNeeded, u"需要有人在网页上重新登录（有 --exit-when-sign-in-needed 时）"_s},
        {ExitUpdateNeeded, u"有新版本，需要先更新"_s},
        {ExitStalled, u"挂机半小时内第三次停滞（没有进展），重新启动也许能恢复"_s},
    };
    return help;
}

QString CommandLineHelp() {
    return HelpText(ClientCommandHelp());
}

} // namespace xy::app
