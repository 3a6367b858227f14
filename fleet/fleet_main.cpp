#include "fleet_main.h"

#include "accounts/client_launcher.h"
#include "app/end_signals.h"
#include "fleet/account_folders.h"
#include "fleet/fleet_command_line.h"
#include "fleet/fleet_supervisor.h"
#include "util/exit_codes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

void Print(FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
    if (!text.endsWith(u'\n'))
        std::fputc('\n', to);
}

} // namespace

ClientProgram ChooseClient(const QString& chosen, const QString& besideFolder) {
    ClientProgram client{chosen, {}, QProcessEnvironment::systemEnvironment()};
    const QDir beside(besideFolder);
    if (client.program.isEmpty()) {
        const QString headless = beside.filePath(u"xingye-headless"_s);
        client.program =
            QFileInfo(headless).isExecutable() ? headless : beside.filePath(u"xingye"_s);
    }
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
    if (!line.root.isEmpty() && !QFileInfo(line.root).isDir()) {
        Print(stderr, FleetUsageError(u"--root %1 不是文件夹"_s.arg(line.root)));
        return ExitUsage;
    }

    AccountFolders folders(line.root.isEmpty() ? QString() : QDir(line.root).absolutePath(),
                           line.accountsFile, {line.config, line.start});
    FleetSupervisor supervisor(&folders);
    const ClientProgram client = ChooseClient(line.client, QCoreApplication::applicationDirPath());
    accounts::ClientLauncher* launcher = supervisor.Launcher();
    launcher->SetProgram(client.program);
    launcher->SetClientArguments(client.arguments);
    launcher->SetClientEnvironment(client.environment);
    launcher->SetSignInsAtOnce(line.signInsAtOnce);
    launcher->SetGapBetweenStarts(line.loginGapSec * 1000);

    app::EndSignals endSignals;
    QObject::connect(&endSignals, &app::EndSignals::endRequested, &supervisor,
                     [&supervisor] { supervisor.EndAll(); });
    QObject::connect(&supervisor, &FleetSupervisor::ended, qApp,
                     [] { QCoreApplication::exit(ExitOk); });

    supervisor.Start();
    folders.Watch();
    return QCoreApplication::exec();
}

} // namespace xy::fleet
