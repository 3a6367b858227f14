/*
 * Runs the fleet from command line to exit code. FleetMain settles help, errors, the token and
 * --print-url first, then builds folders, supervisor and web server, each using the one before it.
 * Clients are started only once every wanted listener is open, so a taken port ends the run before
 * any client exists. An end signal asks the supervisor to end all clients, and the event loop runs
 * on until it reports that they have ended.
 */
#include "fleet_main.h"

#include "accounts/client_launcher.h"
#include "app/end_signals.h"
#include "fleet/account_folders.h"
#include "fleet/fleet_command_line.h"
#include "fleet/fleet_http_server.h"
#include "fleet/fleet_supervisor.h"
#include "fleet/fleet_token.h"
#include "fleet/metrics_http_server.h"
#include "fleet/sign_in_display_routes.h"
#include "util/exit_codes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

// Adds a line end only where the text has none, so help texts and single messages can both be
// passed.
void Print(FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
    if (!text.endsWith(u'\n'))
        std::fputc('\n', to);
}

} // namespace

QString PageAddress(const QHostAddress& address, quint16 port, bool tls) {
    QHostAddress shown = address;
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4)
        shown = QHostAddress::LocalHost;
    else if (address == QHostAddress::AnyIPv6)
        shown = QHostAddress::LocalHostIPv6;
    const QString host = shown.protocol() == QAbstractSocket::IPv6Protocol
                             ? u"["_s + shown.toString() + u"]"_s
                             : shown.toString();
    return (tls ? u"https://"_s : u"http://"_s) + host + u":"_s + QString::number(port) + u"/"_s;
}

ClientProgram ChooseClient(const QString& chosen, const QString& besideFolder) {
    ClientProgram client{chosen, {}, QProcessEnvironment::systemEnvironment()};
    const QDir beside(besideFolder);
    if (client.program.isEmpty()) {
        const QString headless = beside.filePath(u"xingye-headless"_s);
        client.program =
            QFileInfo(headless).isExecutable() ? headless : beside.filePath(u"xingye"_s);
    }
    // Goes by the file name, so it also holds for a xingye named with --client. Qt's offscreen
    // platform lets that program run without a display; the variable is set in a copy of the
    // environment, not in this process.
    if (QFileInfo(client.program).fileName() == u"xingye"_s) {
        client.arguments << u"--unattended"_s;
        client.environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }
    return client;
}

int FleetMain(const QStringList& arguments) {
    const FleetCommandLine line = ParseFleetCommandLine(arguments);
    if (line.help) {
        Print(stdout, FleetHelp());
        return ExitOk;
    }
    if (line.version) {
        Print(stdout, FleetVersion());
        return ExitOk;
    }
    if (!line.error.isEmpty()) {
        Print(stderr, FleetUsageError(line.error));
        return ExitUsage;
    }
    // Checked before the token is loaded, so a mistyped root leaves no state behind.
    if (!line.root.isEmpty() && !QFileInfo(line.root).isDir()) {
        Print(stderr, FleetUsageError(u"--root %1 不是文件夹"_s.arg(line.root)));
        return ExitUsage;
    }

    const QString stateFolder = FleetStateFolder(line.root, line.accountsFile);
    QString why;
    const QByteArray token = LoadOrMakeToken(stateFolder, &why);
    if (token.isEmpty()) {
        Print(stderr, u"无法读取或保存网页的口令：%1"_s.arg(why));
        return ExitFailure;
    }
    const bool tls = !line.tlsCert.isEmpty();
    // Returns before anything listens or starts, so it can be used while a fleet is running. The
    // port comes from the command line, which is why the parser refuses 0 here.
    if (line.printUrl) {
        // The one place the token is ever written out: for the person who asked for it.
        Print(stdout, PageAddress(line.listenAddress, line.listenPort, tls) + u"?token="_s +
                          QString::fromLatin1(token));
        return ExitOk;
    }

    // An empty root has to stay empty: QDir of an empty string is the current folder, and
    // absolutePath would turn "not given" into that.
    AccountFolders folders(line.root.isEmpty() ? QString() : QDir(line.root).absolutePath(),
                           line.accountsFile, {line.config, line.start});
    FleetSupervisor supervisor(&folders);
    const ClientProgram client = ChooseClient(line.client, QCoreApplication::applicationDirPath());
    accounts::ClientLauncher* launcher = supervisor.Launcher();
    launcher->SetProgram(client.program);
    launcher->SetClientArguments(client.arguments);
    launcher->SetClientEnvironment(client.environment);
    launcher->SetSignInsAtOnce(line.signInsAtOnce);
    // Seconds to milliseconds; the parser's limit of 3600 gives 3,600,000, well within an int.
    launcher->SetGapBetweenStarts(line.loginGapSec * 1000);

    FleetHttpServer server(&supervisor, token, tls);
    if (!server.Listen(line.listenAddress, line.listenPort, line.tlsCert, line.tlsKey, &why)) {
        Print(stderr, why);
        return ExitFailure;
    }
    Print(stderr, u"网页：%1（带口令的地址用 --print-url 查看）"_s.arg(
                      PageAddress(line.listenAddress, server.Port(), tls)));
    // Stays null when no metrics listener was made, hence the test below. Declared after
    // supervisor, so it is destroyed first.
    std::unique_ptr<MetricsHttpServer> metrics;
    if (!StartMetricsListener(line, &supervisor, token, &metrics, &why)) {
        Print(stderr, why);
        return ExitFailure;
    }
    if (metrics)
        Print(stderr,
              u"监控数据：%1metrics"_s.arg(PageAddress(line.metricsAddress, metrics->Port(), tls)));
    if (!tls && !line.listenAddress.isLoopback())
        Print(stderr, u"注意：网页在非本机地址上未加密提供，口令会以明文传送"_s);

    app::EndSignals endSignals;
    QObject::connect(&endSignals, &app::EndSignals::endRequested, &supervisor,
                     [&supervisor, &server] {
                         server.SignIn()->Displays()->EndAll();
                         supervisor.EndAll();
                     });
    // The only way to ExitOk once clients run. Connected before Start, so the signal cannot be
    // missed.
    QObject::connect(&supervisor, &FleetSupervisor::ended, qApp,
                     [] { QCoreApplication::exit(ExitOk); });

    supervisor.Start();
    folders.Watch();
    return QCoreApplication::exec();
}

} // namespace xy::fleet
