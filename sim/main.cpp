// xingye-sim: the game simulator on its own. Prints its addresses and the client's config.ini,
// serves until Ctrl-C (SIGINT) or SIGTERM, and stops cleanly.

#include "sim/simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<int> g_stopSignal{0};

extern "C" void OnStopSignal(int signal) {
    g_stopSignal.store(signal);
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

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
    parser.setApplicationDescription(QStringLiteral(
        "Game simulator for the 星野王国 client: web side and zone server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption webPort(QStringLiteral("web-port"),
                                     QStringLiteral("HTTP port (0: a free one)."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption zonePort(QStringLiteral("zone-port"),
                                      QStringLiteral("Zone server port (0: a free one)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption autoSignIn(
        QStringLiteral("auto-sign-in"),
        QStringLiteral("The login page signs in by itself after a moment."));
    const QCommandLineOption version(QStringLiteral("version-text"),
                                     QStringLiteral("Version announced in 3.txt (default 1.0)."),
                                     QStringLiteral("text"), QStringLiteral("1.0"));
    const QCommandLineOption writeConfig(
        QStringLiteral("write-config"),
        QStringLiteral("Write the client's config.ini to this file."), QStringLiteral("file"));
    const QCommandLineOption world(QStringLiteral("world"),
                                   QStringLiteral("World file (default: the built-in demo world)."),
                                   QStringLiteral("file"));
    const QCommandLineOption notice(
        QStringLiteral("login-notice"),
        QStringLiteral(
            "Answer the zone login with a notice: none, too-frequent, room-full, server-missing."),
        QStringLiteral("notice"), QStringLiteral("none"));
    const QCommandLineOption overuse(
        QStringLiteral("overuse"),
        QStringLiteral("Over-use notice after N battles within T seconds."), QStringLiteral("N:T"));
    const QCommandLineOption skillActions(
        QStringLiteral("skill-actions"),
        QStringLiteral("Skill actions that end a battle (default 3)."), QStringLiteral("n"),
        QStringLiteral("3"));
    const QCommandLineOption warehouse(QStringLiteral("warehouse-pets"),
                                       QStringLiteral("Number of stored pets."),
                                       QStringLiteral("n"));
    const QCommandLineOption vip(QStringLiteral("vip"), QStringLiteral("The player is VIP."));
    const QCommandLineOption hexLog(
        QStringLiteral("hex-log"),
        QStringLiteral("On exit, write the record as a hex log to this file."),
        QStringLiteral("file"));
    const QCommandLineOption startup(
        QStringLiteral("startup-page"),
        QStringLiteral("Name the simulator's start-up page in config.ini."));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Print every event (requests, logins, battles) as it happens."));
    const QCommandLineOption dropAfter(
        QStringLiteral("drop-after-battles"),
        QStringLiteral("Close the zone connection once, after N battles have ended."),
        QStringLiteral("n"));
    const QCommandLineOption battlesPerLevel(
        QStringLiteral("battles-per-level"),
        QStringLiteral("A won battle gives 1/n of what the level needs (default: 150 experience)."),
        QStringLiteral("n"));
    const QCommandLineOption accounts(
        QStringLiteral("accounts"),
        QStringLiteral("Serve N accounts, 100001 … 100000+N, each with a world of its own; the "
                       "automatic sign-in hands out one per login page."),
        QStringLiteral("n"));
    const QCommandLineOption pauseFigures(
        QStringLiteral("pause-figures"),
        QStringLiteral("On exit, write how late the clients' battle pauses ended, per account."),
        QStringLiteral("file"));
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("on: keep every frame and write; off: keep none (long runs with many "
                       "clients; the hex log then holds no packets). Default: on, but off with "
                       "--pause-figures unless --hex-log is given."),
        QStringLiteral("on|off"), QStringLiteral("on"));
    const QCommandLineOption sessionLifetime(
        QStringLiteral("session-lifetime"),
        QStringLiteral("Web sessions expire this many seconds after their sign-in: login2 then "
                       "answers without a key and the login page shows its form again."),
        QStringLiteral("seconds"));
    const QCommandLineOption closedFor(
        QStringLiteral("closed-for"),
        QStringLiteral("The game is closed for this many seconds from the start: login2 answers "
                       "without a key, zone connections are refused, web sessions are kept."),
        QStringLiteral("seconds"));
    const QCommandLineOption closedBetween(
        QStringLiteral("closed-between"),
        QStringLiteral("The game is closed every day between these times (local time), e.g. "
                       "02:00-06:00."),
        QStringLiteral("HH:MM-HH:MM"));
    parser.addOptions(
        {webPort, zonePort,        autoSignIn,   version,         writeConfig, world,
         notice,  overuse,         skillActions, warehouse,       vip,         hexLog,
         startup, verbose,         dropAfter,    battlesPerLevel, accounts,    pauseFigures,
         record,  sessionLifetime, closedFor,    closedBetween});
    parser.process(app);

    xy::sim::SimulatorOptions options;
    if (!ParsePort(parser.value(webPort), &options.webPort) ||
        !ParsePort(parser.value(zonePort), &options.zonePort)) {
        std::fputs("xingye-sim: a port is a number from 0 to 65535\n", stderr);
        return 2;
    }
    options.autoSignIn = parser.isSet(autoSignIn);
    options.versionText = parser.value(version);
    options.worldFile = parser.value(world);
    options.skillActionsPerBattle = std::max(1, parser.value(skillActions).toInt());
    options.startupPage = parser.isSet(startup);
    if (parser.isSet(battlesPerLevel)) {
        options.battlesPerLevel = std::max(1, parser.value(battlesPerLevel).toInt());
    }
    if (parser.isSet(vip)) {
        options.vip = true;
    }
    if (parser.isSet(dropAfter)) {
        options.dropAfterBattles = std::max(0, parser.value(dropAfter).toInt());
    }
    if (parser.isSet(accounts)) {
        bool ok = false;
        options.accounts = parser.value(accounts).toInt(&ok);
        if (!ok || options.accounts < 1 || options.accounts > 100000) {
            std::fputs("xingye-sim: --accounts is a number from 1 to 100000\n", stderr);
            return 2;
        }
    }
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
        const QTime from =
            parts.size() == 2 ? QTime::fromString(parts[0], QStringLiteral("H:mm")) : QTime();
        const QTime to =
            parts.size() == 2 ? QTime::fromString(parts[1], QStringLiteral("H:mm")) : QTime();
        if (!from.isValid() || !to.isValid() || from == to) {
            std::fputs("xingye-sim: --closed-between is HH:MM-HH:MM, e.g. 02:00-06:00\n", stderr);
            return 2;
        }
        options.closedBetween = std::make_pair(from, to);
    }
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
    if (parser.isSet(warehouse)) {
        options.warehousePets = std::max(0, parser.value(warehouse).toInt());
    }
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
        options.overuseBattles = parts[0].toInt();
        options.overuseWindowSeconds = parts[1].toInt();
    }

    xy::sim::Simulator simulator(options);
    if (parser.isSet(verbose)) {
        QObject::connect(&simulator, &xy::sim::Simulator::EventLogged, [](const QString& line) {
            Print(QStringLiteral("[sim] ") + line + QLatin1Char('\n'));
        });
    }
    if (!simulator.Start()) {
        std::fprintf(stderr, "xingye-sim: cannot start: %s\n", qPrintable(simulator.ErrorText()));
        return 1;
    }
    for (const QString& line : simulator.EventLog()) {
        if (line.startsWith(QLatin1String("world:"))) {
            std::fprintf(stderr, "xingye-sim: %s\n", qPrintable(line));
        }
    }
    if (parser.isSet(writeConfig) && !simulator.WriteClientConfig(parser.value(writeConfig))) {
        std::fprintf(stderr, "xingye-sim: cannot write %s\n",
                     qPrintable(parser.value(writeConfig)));
        return 1;
    }

    // Concatenated, not QString::arg: the addresses hold percent signs.
    QString banner = QStringLiteral("xingye-sim is running (Ctrl-C stops it)\n");
    banner += QStringLiteral("  web side:    ") + simulator.WebBase() + QLatin1Char('\n');
    banner += QStringLiteral("  login page:  ") + simulator.LoginPageUrl() + QLatin1Char('\n');
    banner += QStringLiteral("  zone server: 127.0.0.1:") + QString::number(simulator.ZonePort()) +
              QStringLiteral(" (host zone") + QString::number(options.zoneNumber) +
              QLatin1Char('.') + options.zoneDomain + QStringLiteral(")\n");
    const QStringList served = simulator.Accounts();
    banner += options.accounts > 0 ? QStringLiteral("  accounts ") + served.front() +
                                         QStringLiteral(" … ") + served.back()
                                   : QStringLiteral("  demo account ") + options.account;
    banner += QStringLiteral(", password ") + options.password;
    if (options.autoSignIn) {
        banner += QStringLiteral(" (the login page signs in by itself)");
    }
    banner += QStringLiteral("\n\nconfig.ini for the client:\n") + simulator.ClientConfigIni() +
              QLatin1Char('\n');
    Print(banner);
    if (parser.isSet(writeConfig)) {
        Print(QStringLiteral("(written to %1)\n").arg(parser.value(writeConfig)));
    }

    InstallStopHandlers();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (g_stopSignal.load() != 0) {
            QCoreApplication::quit();
        }
    });
    watch.start(100);
    const int code = app.exec();

    if (parser.isSet(hexLog) && !simulator.WriteHexLog(parser.value(hexLog))) {
        std::fprintf(stderr, "xingye-sim: cannot write %s\n", qPrintable(parser.value(hexLog)));
    }
    if (parser.isSet(pauseFigures) && !simulator.WritePauseFigures(parser.value(pauseFigures))) {
        std::fprintf(stderr, "xingye-sim: cannot write %s\n",
                     qPrintable(parser.value(pauseFigures)));
    }
    simulator.Stop();
    Print(QStringLiteral("xingye-sim stopped (%1)\n")
              .arg(g_stopSignal.load() == SIGTERM ? QStringLiteral("SIGTERM")
                                                  : QStringLiteral("SIGINT")));
    return code;
}
