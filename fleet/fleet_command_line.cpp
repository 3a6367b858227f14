/*
 * Turns the program's arguments into one FleetCommandLine and checks the values against each other
 * before anything uses them. Problems are neither thrown nor printed: the first one found goes
 * into the error field, which the caller has to look at before it uses the rest. Help and version
 * come back ahead of those checks, with the other options not yet read. The texts for help, usage
 * errors and version draw on one table, kept by hand beside the options the parser knows.
 */
#include "fleet_command_line.h"

#include "util/command_help.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

const CommandHelp& Help() {
    static const CommandHelp help{
        u"xingye-fleet"_s,
        u"(--root 文件夹 | --accounts 文件) [选项]"_s,
        u"无桌面运行本机的所有账号：每个账号文件夹一个客户端，出错按规则重启；\n"
        u"网页和 /metrics 只在本机地址上提供，每个请求都要口令。"_s,
        {{u"--root 文件夹"_s, u"它下面的每个文件夹（隐藏的除外）是一个账号；运行中新增的会被启动，"
                              u"\n删除的会被结束"_s},
         {u"--accounts 文件"_s, u"改用多账号窗口的文件夹列表（accounts.ini）"_s},
         {u"--config 文件"_s, u"没有自己 config.ini 的文件夹使用的 config.ini"_s},
         {u"--start wild|plan"_s,
          u"登录后开始打野怪或执行计划；文件夹 options.ini 的 [fleet] start 优先"_s},
         {u"--sign-ins-at-once 数量"_s, u"最多同时登录几个客户端（默认 3）"_s},
         {u"--login-gap 秒"_s, u"两个客户端启动之间至少间隔几秒（默认 5）"_s},
         {u"--client 程序"_s, u"客户端程序（默认同目录下的 xingye-headless，没有则用 xingye）"_s},
         {u"--listen 地址:端口"_s, u"网页的地址（默认 127.0.0.1:8686）"_s},
         {u"--tls-cert 文件"_s, u"非本机地址须用的 TLS 证书（PEM）"_s},
         {u"--tls-key 文件"_s, u"该证书的私钥（PEM）"_s},
         {u"--metrics-listen 地址:端口"_s,
          u"另在这个地址上只提供 /metrics（给 Prometheus）：本机地址不要口令；\n"
          u"非本机地址同 --listen 的规则，且仍要口令"_s},
         {u"--insecure-http"_s, u"在非本机地址上不加密地提供网页（口令会以明文传送）"_s},
         {u"--print-url"_s, u"打印带口令的网页地址后退出（--listen 的端口不能是 0）"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s},
         {u"--version"_s, u"显示版本并退出"_s}},
        {{0, u"正常结束（SIGTERM 后所有客户端都已结束）"_s},
         {1, u"无法提供网页（端口被占用、证书无法读取）或无法保存口令"_s},
         {2, u"命令行有误，非本机地址既无 TLS 也无 --insecure-http，或 --print-url 配端口 0"_s}}};
    return help;
}

bool IsLoopback(const QHostAddress& address) {
    return address.isLoopback();
}

// "ADDR:PORT" or "[IPv6]:PORT"; false when it is neither.
bool ParseAddress(const QString& text, QHostAddress* address, quint16* port) {
    // The last colon parts off the port, since an IPv6 address has colons of its own: "[::1]:8686"
    // splits into "[::1]" and 8686, and the brackets then come off to leave "::1".
    const qsizetype colon = text.lastIndexOf(u':');
    bool ok = false;
    const uint number = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    QString host = colon > 0 ? text.left(colon) : QString();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // The range is checked before the cast to 16 bits, which would silently turn 70000 into 4464.
    // ok is still false when there was no colon or nothing before it.
    if (!ok || number > 65535 || !address->setAddress(host))
        return false;
    *port = static_cast<quint16>(number);
    return true;
}

} // namespace

FleetCommandLine ParseFleetCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Lets "-root" mean "--root"; by default Qt would read it as the short options r, o, o and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption root(u"root"_s, {}, u"dir"_s);
    const QCommandLineOption accounts(u"accounts"_s, {}, u"file"_s);
    const QCommandLineOption config(u"config"_s, {}, u"file"_s);
    const QCommandLineOption start(u"start"_s, {}, u"loop"_s);
    const QCommandLineOption atOnce(u"sign-ins-at-once"_s, {}, u"n"_s);
    const QCommandLineOption gap(u"login-gap"_s, {}, u"s"_s);
    const QCommandLineOption client(u"client"_s, {}, u"program"_s);
    const QCommandLineOption listen(u"listen"_s, {}, u"address"_s);
    const QCommandLineOption tlsCert(u"tls-cert"_s, {}, u"file"_s);
    const QCommandLineOption tlsKey(u"tls-key"_s, {}, u"file"_s);
    const QCommandLineOption metricsListen(u"metrics-listen"_s, {}, u"address"_s);
    const QCommandLineOption insecure(u"insecure-http"_s, {});
    const QCommandLineOption printUrl(u"print-url"_s, {});
    const QCommandLineOption help({u"h"_s, u"help"_s}, {});
    const QCommandLineOption version(u"version"_s, {});
    parser.addOptions({root, accounts, config, start, atOnce, gap, client, listen, tlsCert, tlsKey,
                       metricsListen, insecure, printUrl, help, version});

    FleetCommandLine line;
    // parse, unlike process, does not end the program on a bad option, so the caller prints the
    // message and picks the exit code.
    if (!parser.parse(arguments)) {
        line.error = ParseProblem(parser, arguments);
        return line;
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    if (line.help || line.version)
        return line;
    // Keeps the first problem only. The checks below run on after a failure and may meet values
    // already refused, but cannot replace the message.
    auto fail = [&line](const QString& why) {
        if (line.error.isEmpty())
            line.error = why;
    };
    if (!parser.positionalArguments().isEmpty())
        fail(u"多余的参数 %1"_s.arg(parser.positionalArguments().first()));
    // An option not given reads as an empty string, which the checks below take for absent.
    line.root = parser.value(root);
    line.accountsFile = parser.value(accounts);
    line.config = parser.value(config);
    line.start = parser.value(start);
    line.client = parser.value(client);
    line.tlsCert = parser.value(tlsCert);
    line.tlsKey = parser.value(tlsKey);
    line.insecureHttp = parser.isSet(insecure);
    line.printUrl = parser.isSet(printUrl);
    // Equal when neither source was given (true, true) and when both were (false, false), so one
    // comparison refuses both cases.
    if (line.root.isEmpty() == line.accountsFile.isEmpty())
        fail(u"须给出 --root 文件夹 或 --accounts 文件（只能二选一）"_s);
    if (parser.isSet(start) && line.start != u"wild"_s && line.start != u"plan"_s)
        fail(u"--start 只认识 wild（刷野）和 plan（计划）"_s);
    if (parser.isSet(atOnce)) {
        bool ok = false;
        line.signInsAtOnce = parser.value(atOnce).toInt(&ok);
        if (!ok || line.signInsAtOnce < 1 || line.signInsAtOnce > 100)
            fail(u"--sign-ins-at-once 后面须是 1 到 100 的数"_s);
    }
    if (parser.isSet(gap)) {
        bool ok = false;
        line.loginGapSec = parser.value(gap).toInt(&ok);
        if (!ok || line.loginGapSec < 0 || line.loginGapSec > 3600)
            fail(u"--login-gap 后面须是 0 到 3600 的秒数"_s);
    }
    if (parser.isSet(listen) &&
        !ParseAddress(parser.value(listen), &line.listenAddress, &line.listenPort))
        fail(u"--listen 须是 地址:端口，例如 127.0.0.1:8686"_s);
    if (parser.isSet(metricsListen)) {
        line.metricsListen = true;
        if (!ParseAddress(parser.value(metricsListen), &line.metricsAddress, &line.metricsPort))
            fail(u"--metrics-listen 须是 地址:端口，例如 127.0.0.1:9686"_s);
    }
    // A port chosen when the fleet starts is known only to that run, which says it on stderr.
    if (line.printUrl && line.listenPort == 0)
        fail(u"--print-url 须有确定的端口：端口 0 是运行时才选定的，请看运行中的 xingye-fleet "
             u"在标准错误上打印的地址"_s);
    if (line.tlsCert.isEmpty() != line.tlsKey.isEmpty())
        fail(u"--tls-cert 和 --tls-key 须一起给出"_s);
    if (!IsLoopback(line.listenAddress) && line.tlsCert.isEmpty() && !line.insecureHttp)
        fail(u"非本机地址 %1 须用 TLS（--tls-cert、--tls-key），或明确给出 --insecure-http"_s.arg(
            line.listenAddress.toString()));
    if (line.metricsListen && !IsLoopback(line.metricsAddress) && line.tlsCert.isEmpty() &&
        !line.insecureHttp)
        fail(u"非本机地址 %1 须用 TLS（--tls-cert、--tls-key），或明确给出 --insecure-http"_s.arg(
            line.metricsAddress.toString()));
    return line;
}

QString FleetHelp() {
    return HelpText(Help());
}

QString FleetUsageError(const QString& problem) {
    return UsageErrorText(Help(), problem);
}

QString FleetVersion() {
    return VersionText(Help().program);
}

} // namespace xy::fleet
