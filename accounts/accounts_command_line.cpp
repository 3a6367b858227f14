/*
 * Reads the arguments into a plain struct and builds the help, version and usage-error texts,
 * leaving printing and exiting to the caller. The caller has to look at error, help and version
 * before using the other fields: these keep their defaults when parsing stops early, and may hold
 * rejected values when error is set.
 */
#include "accounts_command_line.h"

#include "accounts/account_list.h"
#include "util/command_help.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {

const CommandHelp& Help() {
    // Built on the first call, not at program start: DefaultFile depends on the application's
    // name, which has to be set by then.
    static const CommandHelp help{
        u"xingye-accounts"_s,
        u"[选项]"_s,
        u"多账号窗口：每个工作文件夹一个客户端，显示它们的状态和合计。"_s,
        {{u"--accounts-file 文件"_s, u"文件夹列表（默认 "_s + AccountList::DefaultFile() + u"）"_s},
         {u"--config 文件"_s, u"本次启动的每个客户端都使用的 config.ini"_s},
         {u"--start wild"_s, u"与 --capture 一起用：每个客户端都带 --start wild 启动"_s},
         {u"--capture 图片"_s,
          u"启动列表中的每个客户端，各等两场战斗，保存窗口的图片，结束客户端后退出"_s},
         {u"--sign-ins-at-once 数量"_s,
          u"最多同时登录几个客户端（默认 3）；有保存的登录的客户端一秒内即可登录完成"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s},
         {u"--version"_s, u"显示版本并退出"_s}},
        {{0, u"正常结束"_s},
         {1, u"--capture 未能完成（客户端未按时打完两场战斗，或图片无法保存）"_s},
         {2, u"命令行有误"_s}}};
    return help;
}

} // namespace

AccountsCommandLine ParseAccountsCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Makes -config mean the same as --config instead of a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption accountsFile(u"accounts-file"_s, {}, u"file"_s);
    const QCommandLineOption config(u"config"_s, {}, u"file"_s);
    const QCommandLineOption start(u"start"_s, {}, u"wild"_s);
    const QCommandLineOption capture(u"capture"_s, {}, u"png"_s);
    const QCommandLineOption atOnce(u"sign-ins-at-once"_s, {}, u"n"_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, {});
    const QCommandLineOption version(u"version"_s, {});
    parser.addOptions({accountsFile, config, start, capture, atOnce, help, version});

    AccountsCommandLine line;
    // parse only reports a problem, whereas process would print it and end the program itself.
    if (!parser.parse(arguments)) {
        line.error = ParseProblem(parser, arguments);
        return line;
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    // Help and version win over stray arguments and bad values, so "--help --start x" still shows
    // the help; an unknown option has already failed above.
    if (line.help || line.version)
        return line;
    if (!parser.positionalArguments().isEmpty()) {
        line.error = u"多余的参数 %1"_s.arg(parser.positionalArguments().first());
        return line;
    }
    line.accountsFile = parser.value(accountsFile);
    line.config = parser.value(config);
    line.capture = parser.value(capture);
    line.startWild = parser.isSet(start);
    // An option that was not given also has an empty value, so isSet is what tells "--capture="
    // from no --capture at all. The chain keeps the first problem found.
    if (parser.isSet(start) && parser.value(start) != u"wild"_s)
        line.error = u"--start 后面只能是 wild"_s;
    else if (parser.isSet(accountsFile) && line.accountsFile.isEmpty())
        line.error = u"--accounts-file 后面缺少文件"_s;
    else if (parser.isSet(capture) && line.capture.isEmpty())
        line.error = u"--capture 后面缺少文件"_s;
    if (parser.isSet(atOnce) && line.error.isEmpty()) {
        bool ok = false;
        line.signInsAtOnce = parser.value(atOnce).toInt(&ok);
        // toInt leaves 0 and clears ok for text such as "abc" or a number too large for int; 0 and
        // 101 parse but fall outside the range. The rejected number stays in the struct beside the
        // error.
        if (!ok || line.signInsAtOnce < 1 || line.signInsAtOnce > 100)
            line.error = u"--sign-ins-at-once 后面须是 1 到 100 的数"_s;
    }
    return line;
}

QString AccountsHelp() {
    return HelpText(Help());
}

QString AccountsUsageError(const QString& problem) {
    return UsageErrorText(Help(), problem);
}

QString AccountsVersion() {
    return VersionText(Help().program);
}

} // namespace xy::accounts
