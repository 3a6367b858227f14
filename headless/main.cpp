// xingye-headless [--workdir DIR] [--config FILE] [--packet-log FILE]
//                 [--start wild|temple|credit|plan with its choices] [--exit-when-sign-in-needed]
//                 [--help] [--version]
// xingye-headless --push-test [--workdir DIR]
// xingye-headless --forget-sign-in [--workdir DIR]
//
// The client without a display: Qt Core and Network, no window, nobody to click.

#include "app/end_signals.h"
#include "app/forget_sign_in_command.h"
#include "app/push_test_command.h"
#include "app/service_settings.h"
#include "app/service_watchdog.h"
#include "app/stall_watch.h"
#include "app/start_checks.h"
#include "app/working_folder.h"
#include "app/working_folder_lock.h"
#include "headless/headless_client.h"
#include "headless/headless_command_line.h"
#include "headless/headless_start_loop.h"
#include "play/control_bridge.h"
#include "session/status_log_file.h"
#include "util/command_help.h"
#include "util/exit_codes.h"
#include "util/heap_keeper.h"
#include "util/message_line.h"
#include "util/unused_tls_library.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = u"xingye-headless"_s;

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

void Say(const QString& line) {
    Print(stderr, kProgram + u": "_s + line + u"\n"_s);
}

} // namespace

int main(int argc, char** argv) {
    using namespace xy;
    using namespace xy::app;
    // Before any thread: the workers share a few heaps (util/heap_keeper.h).
    LimitHeapArenas();
    ReleaseUnusedGnutls();

    const CommandLine commandLine = headless::ParseHeadlessCommandLine(ArgumentsOf(argc, argv));
    if (!commandLine.error.isEmpty()) {
        Print(stderr, xy::UsageErrorText(headless::HeadlessCommandHelp(), commandLine.error));
        return ExitUsage;
    }
    if (commandLine.help) {
        Print(stdout, HelpText(headless::HeadlessCommandHelp()));
        return ExitOk;
    }
    if (commandLine.version) {
        Print(stdout, xy::VersionText(kProgram));
        return ExitOk;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    if (commandLine.pushTest)
        return RunPushTestCommand(commandLine);
    const WorkingFolder folder = ResolveWorkingFolder(commandLine);
    if (commandLine.forgetSignIn)
        return ForgetSignInCommand(kProgram, folder);
    // What would stop the client later is said now, once, before anything else.
    if (const QString problem = CheckStart(folder); !problem.isEmpty()) {
        Say(OneLineMessage(problem));
        return ExitUsage;
    }

    // systemctl stop, kill or Ctrl+C: the end, at whatever point the start is.
    std::unique_ptr<headless::HeadlessClient> client;
    bool endAsked = false;
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::endRequested, [&client, &endAsked] {
        endAsked = true;
        if (client) {
            client->MarkEnding();
            client->EndProgram(ExitOk);
        }
    });
    const ServiceSettings services = LoadServiceSettings(folder.configFile);

    // A new folder is made first, the player's alone: its lock and its channel live in it.
    QStringList startLines;
    if (QString why; !MakeWorkingFolderRoot(folder.root, &why)) {
        Say(why);
        startLines.append(why);
    }
    // Only a living client holds the folder; a lock that cannot be made is played on without.
    const WorkingFolderLock lock(folder.root);
    if (lock.GetState() == WorkingFolderLock::State::InUse) {
        Say(OneLineMessage(WorkingFolderInUseMessage(folder.root)));
        return ExitFolderInUse;
    }

    client = std::make_unique<headless::HeadlessClient>(headless::HeadlessClient::Options{
        folder, services, commandLine.packetLogFile,
        startLines + UnlockedFolderLines(lock, folder.root), commandLine.exitWhenSignInNeeded});
    if (!client->PacketLogFileOpen()) {
        Say(u"无法写入 %1"_s.arg(commandLine.packetLogFile));
        return ExitUsage;
    }
    // What the client did stays readable after it has ended; stderr has it as it happens.
    StatusLogFile statusLogFile(folder.root, client->Log());
    // Started to play the plan: a plan that cannot run ends the start at once.
    if (!headless::CheckPlanStart(*client, commandLine))
        return ExitUsage;
    // Other programs ask it how it plays, and tell it to start, stop or end.
    play::ControlBridge channel(*client, folder.root);
    channel.Listen();
    // Started by a service manager: told when the client is ready and, while it plays as it
    // should, that it lives.
    ServiceWatchdog watchdog(*client, &headless::HeadlessClient::loggedIn, channel,
                             control::ServiceNotice::FromEnvironment());
    // A loop that no longer advances is noticed and cured.
    StallWatch stallWatch(*client, channel);
    // --start: the loop or the plan starts once logged in.
    const auto started = headless::StartOnceLoggedIn(*client, commandLine);
    if (endAsked)
        return ExitOk;
    QTimer::singleShot(0, client.get(), [&client] { client->Start(); });
    return QCoreApplication::exec();
}
