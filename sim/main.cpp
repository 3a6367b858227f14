// xingye-sim: the game simulator on its own. Prints its addresses and the client's config.ini,
// serves until Ctrl-C (SIGINT) or SIGTERM, and stops cleanly. Needs no display: the help, the
// version and a wrong command line are answered anywhere.

#include "sim/count_file.h"
#include "sim/replay_script.h"
#include "sim/simulator.h"
#include "util/command_help.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Written by the signal handler and polled by the timer in main. 0 means no signal yet; otherwise
// it holds the signal's number, which the closing message uses.
std::atomic<int> g_stopSignal{0};

extern "C" void OnStopSignal(int signal) {
    // Nothing but an atomic store happens here: a handler can interrupt any code, so calling into
    // Qt, even quit(), is not allowed at this point.
    g_stopSignal.store(signal);
}

void InstallStopHandlers() {
    // Value-initialised, so sa_flags is 0 and no leftover bits change how the handler is
    // installed.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    // Flushed each time, because stdout into a pipe or file is fully buffered and a script waiting
    // for the addresses would see nothing.
    std::fflush(stream);
}

void Print(const QString& text) {
    Print(stdout, text);
}

// Takes 0 to 65535; an empty text, a negative number or 65536 gives false. The port is written
// only on success, and 0 is valid because it asks for any free port.
bool ParsePort(const QString& text, std::uint16_t* port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535) {
        return false;
    }
    *port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("xingye-sim"));

    QCommandLineParser parser;
    // Help and version are plain options, not Qt's built-in ones, so that main itself decides when
    // they are answered and with which texts.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示这份说明"));
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("显示版本"));
    const QCommandLineOption webPort(QStringLiteral("web-port"),
                                     QStringLiteral("网页端的端口（0：任选一个空闲的）"),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption zonePort(QStringLiteral("zone-port"),
                                      QStringLiteral("游戏服务器的端口（0：任选一个空闲的）"),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption autoSignIn(QStringLiteral("auto-sign-in"),
                                        QStringLiteral("登录页稍等片刻后自己登录"));
    // Not to be mixed up with versionOption above: this one sets the version the simulated web
    // side publishes, while --version prints the program's own.
    const QCommandLineOption version(QStringLiteral("version-text"),
                                     QStringLiteral("3.txt 里公布的版本（默认 1.0）"),
                                     QStringLiteral("text"), QStringLiteral("1.0"));
    const QCommandLineOption writeConfig(QStringLiteral("write-config"),
                                         QStringLiteral("把客户端的 config.ini 写进这个文件"),
                                         QStringLiteral("file"));
    const QCommandLineOption world(QStringLiteral("world"),
                                   QStringLiteral("世界文件（默认：内置的演示世界）"),
                                   QStringLiteral("file"));
    const QCommandLineOption notice(
        QStringLiteral("login-notice"),
        QStringLiteral("用一条通知回答游戏登录：none、too-frequent、room-full、server-missing"),
        QStringLiteral("notice"), QStringLiteral("none"));
    const QCommandLineOption overuse(QStringLiteral("overuse"),
                                     QStringLiteral("T 秒内打了 N 场后发出账号使用过度的通知"),
                                     QStringLiteral("N:T"));
    const QCommandLineOption skillActions(QStringLiteral("skill-actions"),
                                          QStringLiteral("几次技能结束一场战斗（默认 3）"),
                                          QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption warehouse(QStringLiteral("warehouse-pets"),
                                       QStringLiteral("仓库里的宠物数"), QStringLiteral("n"));
    const QCommandLineOption vip(QStringLiteral("vip"), QStringLiteral("玩家是 VIP"));
    const QCommandLineOption hexLog(QStringLiteral("hex-log"),
                                    QStringLiteral("结束时把记录按十六进制日志写进这个文件"),
                                    QStringLiteral("file"));
    const QCommandLineOption startup(QStringLiteral("startup-page"),
                                     QStringLiteral("在 config.ini 里写上模拟器的启动页"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("每件事（请求、登录、战斗）发生时都打印出来"));
    const QCommandLineOption dropAfter(QStringLiteral("drop-after-battles"),
                                       QStringLiteral("打完 N 场后断开一次游戏连接"),
                                       QStringLiteral("n"));
    const QCommandLineOption battlesPerLevel(
        QStringLiteral("battles-per-level"),
        QStringLiteral("赢一场得到升级所需经验的 1/n（默认：150 经验）"), QStringLiteral("n"));
    const QCommandLineOption accounts(
        QStringLiteral("accounts"),
        QStringLiteral("服务 N 个账号 100001 … 100000+N，各有自己的世界；\n"
                       "自动登录每个登录页发一个"),
        QStringLiteral("n"));
    const QCommandLineOption pauseFigures(
        QStringLiteral("pause-figures"), QStringLiteral("结束时按账号写下客户端的战斗停顿晚了多少"),
        QStringLiteral("file"));
    // The default "on" is only what value() returns; isSet() still tells whether the user typed
    // it, and the choice below depends on that. With --pause-figures alone, frames are dropped;
    // adding --hex-log or --record on keeps them.
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("on：保留并写下每一帧；off：一帧不留（多客户端长时间运行，\n"
                       "十六进制日志里就没有包）。默认 on，但有 --pause-figures\n"
                       "而没有 --hex-log 时是 off"),
        QStringLiteral("on|off"), QStringLiteral("on"));
    const QCommandLineOption sessionLifetime(
        QStringLiteral("session-lifetime"),
        QStringLiteral("网页会话在登录这么多秒后过期：login2 不再给出密钥，\n"
                       "登录页重新显示表单"),
        QStringLiteral("seconds"));
    const QCommandLineOption closedFor(
        QStringLiteral("closed-for"),
        QStringLiteral("从启动起游戏关闭这么多秒：login2 不给密钥，拒绝区服连接，\n"
                       "网页会话保留"),
        QStringLiteral("seconds"));
    const QCommandLineOption closedBetween(
        QStringLiteral("closed-between"),
        QStringLiteral("每天在这两个时间之间（本地时间）游戏关闭，例如 02:00-06:00"),
        QStringLiteral("HH:MM-HH:MM"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("游戏服务器按诊断包（或数据包记录文件）里记下的服务器一方重放，\n"
                       "顺序和间隔同记录；网页端照常（可加 --auto-sign-in）"),
        QStringLiteral("bundle"));
    const QCommandLineOption writeSignIn(
        QStringLiteral("write-sign-in"),
        QStringLiteral("启动时让账号登录，把桌面登录会留下的 sign-in.cookies 写进文件夹\n"
                       "（本次运行内有效；可重复）"),
        QStringLiteral("DIR=ACCOUNT"));
    const QCommandLineOption countFile(
        QStringLiteral("count-file"),
        QStringLiteral("每秒把正在战斗的账号数和已结束的战斗数写进这个文件"),
        QStringLiteral("file"));
    const QCommandLineOption zoneThreads(
        QStringLiteral("zone-threads"),
        QStringLiteral("游戏服务器在这么多个线程上服务连接（默认 1；几千个客户端时用）"),
        QStringLiteral("n"), QStringLiteral("1"));
    // Feeds both the parser and the help text, so the two cannot differ. A new option has to be
    // added here, or the parser rejects it as unknown.
    const QList<QCommandLineOption> all = {
        webPort, zonePort,    autoSignIn,    version,         writeConfig, world,
        notice,  overuse,     skillActions,  warehouse,       vip,         hexLog,
        startup, verbose,     dropAfter,     battlesPerLevel, accounts,    pauseFigures,
        record,  help,        versionOption, sessionLifetime, closedFor,   closedBetween,
        replay,  writeSignIn, countFile,     zoneThreads};
    parser.addOptions(all);
    const QStringList arguments = app.arguments();
    // Built before parsing, because the usage errors below need it as well.
    xy::CommandHelp helpText{
        .program = QStringLiteral("xingye-sim"),
        .description = QStringLiteral("星野王国客户端的游戏模拟器：网页端和游戏服务器都在 "
                                      "127.0.0.1 上，直到 Ctrl+C 或 SIGTERM。"),
        .options = xy::HelpOptionsOf(all),
        .exitCodes = {{0, QStringLiteral("收到 Ctrl+C 或 SIGTERM 后正常停止")},
                      {1, QStringLiteral("无法启动（端口被占用）或无法写文件")},
                      {2, QStringLiteral("命令行有误")}}};
    // parse() only reports a problem, whereas process() would print its own message and end the
    // program with its own exit code.
    if (!parser.parse(arguments)) {
        Print(stderr, xy::UsageErrorText(helpText, xy::ParseProblem(parser, arguments)));
        return 2;
    }
    // Checked before the help, so a stray argument ends with 2 even when --help is given too.
    if (!parser.positionalArguments().isEmpty()) {
        Print(stderr, xy::UsageErrorText(helpText, QStringLiteral("多余的参数 %1")
                                                       .arg(parser.positionalArguments().first())));
        return 2;
    }
    // Answered before any value is checked: --help together with a bad port still prints the help
    // and returns 0.
    if (parser.isSet(help)) {
        Print(stdout, xy::HelpText(helpText));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        Print(stdout, xy::VersionText(QStringLiteral("xingye-sim")));
        return 0;
    }

    xy::sim::SimulatorOptions options;
    if (!ParsePort(parser.value(webPort), &options.webPort) ||
        !ParsePort(parser.value(zonePort), &options.zonePort)) {
        std::fputs("xingye-sim: a port is a number from 0 to 65535\n", stderr);
        return 2;
    }
    options.autoSignIn = parser.isSet(autoSignIn);
    options.versionText = parser.value(version);
    options.worldFile = parser.value(world);
    // toInt() gives 0 for a text that is no number, so such input as well as 0 and negative
    // numbers ends up as 1.
    options.skillActionsPerBattle = std::max(1, parser.value(skillActions).toInt());
    options.startupPage = parser.isSet(startup);
    // Options without a default are copied only when given; otherwise the value from
    // SimulatorOptions stays in force.
    if (parser.isSet(battlesPerLevel)) {
        options.battlesPerLevel = std::max(1, parser.value(battlesPerLevel).toInt());
    }
    if (parser.isSet(vip)) {
        options.vip = true;
    }
    if (parser.isSet(dropAfter)) {
        // Negative numbers become 0, and 0 means that no connection is dropped.
        options.dropAfterBattles = std::max(0, parser.value(dropAfter).toInt());
    }
    // Left alone when the option is absent; further down, a count above 0 is what tells a run with
    // many accounts from one with the single demo account.
    if (parser.isSet(accounts)) {
        bool ok = false;
        options.accounts = parser.value(accounts).toInt(&ok);
        if (!ok || options.accounts < 1 || options.accounts > 100000) {
            std::fputs("xingye-sim: --accounts is a number from 1 to 100000\n", stderr);
            return 2;
        }
    }
    // The default "1" makes an isSet() check unnecessary, and a text that is no number becomes 0
    // and fails the range check. More than one thread together with --drop-after-battles passes
    // here but is refused when the simulator starts to listen.
    options.zoneThreads = parser.value(zoneThreads).toInt();
    if (options.zoneThreads < 1 || options.zoneThreads > 64) {
        std::fputs("xingye-sim: --zone-threads is a number from 1 to 64\n", stderr);
        return 2;
    }
    // An absent option counts as good and leaves the target untouched. The ok flag is needed
    // because toInt() returns 0 for text that is no number, which would pass as a valid 0 seconds.
    const auto seconds = [&parser](const QCommandLineOption& option, int* value) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        *value = parser.value(option).toInt(&ok);
        return ok && *value >= 0;
    };
    if (!seconds(sessionLifetime, &options.sessionLifetimeSeconds) ||
        !seconds(closedFor, &options.closedForSeconds)) {
        std::fputs("xingye-sim: --session-lifetime and --closed-for are seconds, 0 or more\n",
                   stderr);
        return 2;
    }
    if (parser.isSet(closedBetween)) {
        const QStringList parts = parser.value(closedBetween).split(QLatin1Char('-'));
        // Anything but exactly two parts yields invalid times, so a missing or extra dash ends in
        // the same message as a bad time.
        const QTime from =
            parts.size() == 2 ? QTime::fromString(parts[0], QStringLiteral("H:mm")) : QTime();
        const QTime to =
            parts.size() == 2 ? QTime::fromString(parts[1], QStringLiteral("H:mm")) : QTime();
        // Equal times are refused because they do not say whether the window is empty or a whole
        // day. A start later than the end, such as 22:00-06:00, is let through.
        if (!from.isValid() || !to.isValid() || from == to) {
            std::fputs("xingye-sim: --closed-between is HH:MM-HH:MM, e.g. 02:00-06:00\n", stderr);
            return 2;
        }
        options.closedBetween = std::make_pair(from, to);
    }
    // Needs no isSet() check, since the default "on" passes as well.
    if (parser.value(record) != QLatin1String("on") &&
        parser.value(record) != QLatin1String("off")) {
        std::fputs("xingye-sim: --record is on or off\n", stderr);
        return 2;
    }
    // With the pause figures of a long run the record keeps no frames unless asked to: 100 clients
    // add some 30 MB of frames and writes a minute, the figures need only a number per pause.
    options.recordFrames = parser.isSet(record)
                               ? parser.value(record) == QLatin1String("on")
                               : !parser.isSet(pauseFigures) || parser.isSet(hexLog);
    // An explicit 0 differs from leaving the option out: it asks for no pets, while absence keeps
    // the setting from SimulatorOptions.
    if (parser.isSet(warehouse)) {
        options.warehousePets = std::max(0, parser.value(warehouse).toInt());
    }
    // "none", which is also the default, matches no assignment and leaves the notice in the
    // options as it was; other unknown words are an error.
    const QString noticeText = parser.value(notice);
    if (noticeText == QLatin1String("too-frequent")) {
        options.loginNotice = xy::sim::LoginNotice::TooFrequent;
    } else if (noticeText == QLatin1String("room-full")) {
        options.loginNotice = xy::sim::LoginNotice::RoomFull;
    } else if (noticeText == QLatin1String("server-missing")) {
        options.loginNotice = xy::sim::LoginNotice::ServerMissing;
    } else if (noticeText != QLatin1String("none")) {
        std::fputs(
            "xingye-sim: --login-notice is none, too-frequent, room-full or server-missing\n",
            stderr);
        return 2;
    }
    if (parser.isSet(overuse)) {
        const QStringList parts = parser.value(overuse).split(QLatin1Char(':'));
        if (parts.size() != 2) {
            std::fputs("xingye-sim: --overuse is N:T, e.g. 5:60\n", stderr);
            return 2;
        }
        // 5:60 gives 5 battles within a window of 60 seconds.
        options.overuseBattles = parts[0].toInt();
        options.overuseWindowSeconds = parts[1].toInt();
    }

    if (parser.isSet(replay)) {
        if (options.accounts > 0) {
            std::fputs("xingye-sim: --replay plays one account's record, not --accounts\n", stderr);
            return 2;
        }
        QString error;
        std::optional<xy::sim::ReplayScript> script =
            xy::sim::ReadReplayBundle(parser.value(replay), &error);
        // Returns 1 and not 2: the command line is well formed, it is the bundle that cannot be
        // used.
        if (!script) {
            std::fprintf(stderr, "xingye-sim: cannot replay %s\n", qPrintable(error));
            return 1;
        }
        // The web side signs in the account the record's packets carry.
        if (!script->account.isEmpty())
            options.account = script->account;
        // The script is moved from here, so the account has to be read before this line. Held as
        // shared and const, it is not duplicated when the options are copied.
        options.replay = std::make_shared<const xy::sim::ReplayScript>(std::move(*script));
    }

    xy::sim::Simulator simulator(options);
    // Connected before Start(), so the events of starting up, such as the line with the ports, are
    // printed too.
    if (parser.isSet(verbose)) {
        QObject::connect(&simulator, &xy::sim::Simulator::EventLogged, [](const QString& line) {
            Print(QStringLiteral("[sim] ") + line + QLatin1Char('\n'));
        });
    }
    if (!simulator.Start()) {
        std::fprintf(stderr, "xingye-sim: cannot start: %s\n", qPrintable(simulator.ErrorText()));
        return 1;
    }
    // A world file that could not be used does not stop the start, as the demo world takes its
    // place; without this loop the user would learn of it only with --verbose.
    for (const QString& line : simulator.EventLog()) {
        if (line.startsWith(QLatin1String("world:"))) {
            std::fprintf(stderr, "xingye-sim: %s\n", qPrintable(line));
        }
    }
    // Has to follow Start(): with port 0 the numbers that go into the file exist only once the
    // simulator listens.
    if (parser.isSet(writeConfig) && !simulator.WriteClientConfig(parser.value(writeConfig))) {
        std::fprintf(stderr, "xingye-sim: cannot write %s\n",
                     qPrintable(parser.value(writeConfig)));
        return 1;
    }
    QStringList signInsWritten;
    for (const QString& value : parser.values(writeSignIn)) {
        // The folder may hold "=" itself: the account is what follows the last one.
        const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
        // "a=b=100001" gives the folder "a=b" and the account "100001". Without an equals sign, or
        // with one only at the very start, the whole value is the folder and the account stays
        // empty.
        const QString folder = equals > 0 ? value.left(equals) : value;
        const QString account = equals > 0 ? value.mid(equals + 1) : QString();
        QString why;
        if (!simulator.WriteSignIn(folder, account, &why)) {
            std::fprintf(stderr, "xingye-sim: --write-sign-in %s: %s\n", qPrintable(value),
                         qPrintable(why));
            return 1;
        }
        // Kept for later so that these lines appear after the banner. Passing both texts to one
        // arg() call keeps a "%1" inside the folder's name from being replaced in turn.
        signInsWritten.append(
            QStringLiteral("(sign-in of %1 written to %2)\n")
                .arg(account.isEmpty() ? simulator.Accounts().value(0) : account, folder));
    }

    // Concatenated, not QString::arg: the addresses hold percent signs.
    QString banner = QStringLiteral("xingye-sim is running (Ctrl-C stops it)\n");
    banner += QStringLiteral("  web side:    ") + simulator.WebBase() + QLatin1Char('\n');
    banner += QStringLiteral("  login page:  ") + simulator.LoginPageUrl() + QLatin1Char('\n');
    banner += QStringLiteral("  zone server: 127.0.0.1:") + QString::number(simulator.ZonePort()) +
              QStringLiteral(" (host zone") + QString::number(options.zoneNumber) +
              QLatin1Char('.') + options.zoneDomain + QStringLiteral(")\n");
    const QStringList served = simulator.Accounts();
    // With --accounts 3 this reads 100001 … 100003; without the option it names the single
    // account, which a replay may have taken from its bundle.
    banner += options.accounts > 0 ? QStringLiteral("  accounts ") + served.front() +
                                         QStringLiteral(" … ") + served.back()
                                   : QStringLiteral("  demo account ") + options.account;
    banner += QStringLiteral(", password ") + options.password;
    if (options.autoSignIn) {
        banner += QStringLiteral(" (the login page signs in by itself)");
    }
    if (options.replay) {
        // The arg() calls bind to the last literal alone, so a percent sign in the bundle's path
        // stays as it was typed.
        banner += QStringLiteral("\n  replaying:   ") + parser.value(replay) +
                  QStringLiteral(" (%1 zone connections, %2 packets from the server)")
                      .arg(options.replay->connections.size())
                      .arg(options.replay->serverPackets);
    }
    banner += QStringLiteral("\n\nconfig.ini for the client:\n") + simulator.ClientConfigIni() +
              QLatin1Char('\n');
    Print(banner);
    if (parser.isSet(writeConfig)) {
        Print(QStringLiteral("(written to %1)\n").arg(parser.value(writeConfig)));
    }
    for (const QString& line : signInsWritten)
        Print(line);

    // Declared after the simulator and therefore destroyed before it, which the reference inside
    // CountFile requires.
    std::unique_ptr<xy::sim::CountFile> counts;
    if (parser.isSet(countFile)) {
        counts = std::make_unique<xy::sim::CountFile>(simulator, parser.value(countFile));
        // Writing once now creates the file before the first tick and reports a path that cannot
        // be written at the start, not silently on each tick.
        if (!counts->Write()) {
            std::fprintf(stderr, "xingye-sim: cannot write %s\n",
                         qPrintable(parser.value(countFile)));
            return 1;
        }
    }
    // Until here a signal has its default effect and ends the process at once, so an interrupted
    // start does not wait for the event loop.
    InstallStopHandlers();
    QTimer watch;
    // Polling carries the signal from the handler into the event loop. A signal that arrives
    // before exec() is not lost: the number stays stored and the first tick sees it.
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (g_stopSignal.load() != 0) {
            QCoreApplication::quit();
        }
    });
    // The interval bounds the delay between a signal and the stop to about a tenth of a second
    // while the loop is idle.
    watch.start(100);
    // Once this returns, timers no longer fire, so the count file keeps the figures of its last
    // tick.
    const int code = app.exec();

    if (parser.isSet(hexLog) && !simulator.WriteHexLog(parser.value(hexLog))) {
        std::fprintf(stderr, "xingye-sim: cannot write %s\n", qPrintable(parser.value(hexLog)));
    }
    if (parser.isSet(pauseFigures) && !simulator.WritePauseFigures(parser.value(pauseFigures))) {
        std::fprintf(stderr, "xingye-sim: cannot write %s\n",
                     qPrintable(parser.value(pauseFigures)));
    }
    simulator.Stop();
    // Only these two signals have the handler, so whatever is not SIGTERM is reported as SIGINT.
    Print(QStringLiteral("xingye-sim stopped (%1)\n")
              .arg(g_stopSignal.load() == SIGTERM ? QStringLiteral("SIGTERM")
                                                  : QStringLiteral("SIGINT")));
    return code;
}
