// xingye [--workdir DIR] [--config FILE] [--screenshots DIR] [--capture DIR] [--packet-log FILE]
//        [--start wild|temple|credit|plan with its choices] [--unattended] [--help] [--version]
// xingye --push-test [--workdir DIR]
// xingye --forget-sign-in [--workdir DIR]
// xingye --sign-in-only [--workdir DIR] [--config FILE]

#include "app/client_app.h"
#include "app/end_signals.h"
#include "app/forget_sign_in_command.h"
#include "app/overuse_hour.h"
#include "app/push_test_command.h"
#include "app/service_settings.h"
#include "app/service_watchdog.h"
#include "app/settings_files.h"
#include "app/stall_watch.h"
#include "app/start_checks.h"
#include "app/update_check.h"
#include "app/working_folder.h"
#include "app/working_folder_lock.h"
#include "controllers/diagnostics_controller.h"
#include "demo/capture_run.h"
#include "play/control_bridge.h"
#include "play/loop_starter.h"
#include "play/plan_controller.h"
#include "session/status_log_file.h"
#include "ui/client_look.h"
#include "ui/drawing_threads.h"
#include "ui/message_box.h"
#include "ui/screenshots.h"
#include "ui/translations.h"
#include "ui/window_registry.h"
#include "util/command_help.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "util/heap_keeper.h"
#include "web/kept_sign_in.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv) {
    using namespace xy;
    using namespace xy::app;
    // Before any thread: the workers share a few heaps (util/heap_keeper.h).
    LimitHeapArenas();

    // Read before anything needs a display: the help, the version and a wrong command line are
    // answered on a machine without one.
    const CommandLine commandLine = ParseCommandLine(ArgumentsOf(argc, argv));
    if (!commandLine.error.isEmpty()) {
        Print(stderr, xy::UsageErrorText(ClientCommandHelp(), commandLine.error));
        return ExitUsage;
    }
    if (commandLine.help) {
        Print(stdout, CommandLineHelp());
        return ExitOk;
    }
    if (commandLine.version) {
        Print(stdout, xy::VersionText(u"xingye"_s));
        return ExitOk;
    }
    // A test message to every push channel: no window, no display.
    if (commandLine.pushTest) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(u"xingye"_s);
        return RunPushTestCommand(commandLine);
    }
    const WorkingFolder folder = ResolveWorkingFolder(commandLine);
    if (commandLine.forgetSignIn)
        return ForgetSignInCommand(u"xingye"_s, folder);
    xy::ui::SetNobodyToClick(commandLine.NobodyToClick());

    if (commandLine.screenshotDir.isEmpty()) {
        // What would stop the client later is said now, once, before anything else.
        if (const QString problem = CheckStart(folder); !problem.isEmpty()) {
            Print(stderr, u"xingye: %1\n"_s.arg(xy::ui::RunMessageLine(problem)));
            if (!xy::ui::NobodyToClick() && DisplayAvailable()) {
                QApplication app(argc, argv);
                xy::ui::InstallChineseTranslations(app);
                xy::ui::ShowMessage(problem);
            }
            return ExitUsage;
        }
    }
    if (!DisplayAvailable()) {
        Print(stderr, NoDisplayMessage(u"xingye"_s));
        return ExitUsage;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"xingye"_s);
    // Before the client, which keeps the window positions in them until it is gone.
    SettingsFiles settings(folder.settings);
    CascadedPositions positions(settings, commandLine.cascade);
    // Logging out of the desktop, kill or Ctrl+C: end as a closed main window does, and a box
    // that waits for a click is closed first. Listening from the start, before any box.
    std::unique_ptr<ClientApp> client;
    bool endAsked = false;
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::endRequested, [&client, &endAsked] {
        endAsked = true;
        if (client)
            client->MarkEnding();
        xy::ui::CloseMessageBoxes();
        if (client)
            client->Windows().CloseForEnd();
    });

    xy::ui::ApplyClientLook(app);
    xy::ui::KeepDrawingOnOnePoolThread();
    xy::ui::InstallChineseTranslations(app);
    const ServiceSettings services = LoadServiceSettings(folder.configFile);

    if (!commandLine.screenshotDir.isEmpty()) {
        QStringList files =
            xy::ui::SaveWindowScreenshots(commandLine.screenshotDir, services.caption);
        // The update question as a newer version would bring it up.
        const xy::UpdateVerdict update = xy::EvaluateUpdateFile(GBK("【xy】1.1【xy】"));
        const QString updateFile =
            QDir(commandLine.screenshotDir).filePath(u"update-message.png"_s);
        if (xy::ui::SaveMessageBoxScreenshot(
                updateFile, {xy::ui::MessageKind::YesNo, update.message, update.title}))
            files.append(updateFile);
        for (const QString& file : files)
            std::printf("%s\n", qPrintable(file));
        return files.isEmpty() ? ExitFailure : ExitOk;
    }

    // A new folder is made first, the player's alone: its lock and its channel live in it.
    QStringList startLines;
    if (QString why; !MakeWorkingFolderRoot(folder.root, &why)) {
        Print(stderr, u"xingye: %1\n"_s.arg(why));
        startLines.append(why);
    }
    // Only a living client holds the folder; a lock that cannot be made is played on without.
    const WorkingFolderLock lock(folder.root);
    if (lock.GetState() == WorkingFolderLock::State::InUse) {
        xy::ui::ShowRunMessage(WorkingFolderInUseMessage(folder.root));
        // An end signal closed the box: the end that was asked for.
        return endAsked ? ExitOk : ExitFolderInUse;
    }
    if (endAsked)
        return ExitOk;

    client = std::make_unique<ClientApp>(
        ClientApp::Options{folder,
                           services,
                           &positions,
                           {},
                           commandLine.packetLogFile,
                           startLines + UnlockedFolderLines(lock, folder.root),
                           commandLine.NobodyToClick(),
                           commandLine.exitWhenSignInNeeded,
                           commandLine.unattended,
                           commandLine.signInOnly});
    if (!client->PacketLogFileOpen()) {
        std::fprintf(stderr, "xingye: 无法写入 %s\n", qPrintable(commandLine.packetLogFile));
        return ExitUsage;
    }
    // What the client did stays readable after it has ended.
    xy::StatusLogFile statusLogFile(folder.root, client->Log());
    // Started to play the plan: a plan that cannot run ends the start at once, said where the
    // scheduler looks, rather than a client that idles for ever.
    if (commandLine.startLoop == u"plan"_s) {
        const QStringList problems = client->Plan().StartProblems();
        if (!problems.isEmpty()) {
            // The file's lines are in the status log since it was read.
            client->Log().AppendLog(xy::GbkFromQString(u"计划无法开始："_s + problems.last()));
            for (const QString& problem : problems)
                std::fprintf(stderr, "xingye: --start plan: %s\n", qPrintable(problem));
            return ExitUsage;
        }
    }
    // Other programs ask it how it plays, and tell it to start, stop, show itself or end.
    xy::play::ControlBridge channel(*client, folder.root);
    channel.Listen();
    // Started by a service manager: told when the client is ready and, while it plays as it
    // should, that it lives.
    ServiceWatchdog watchdog(*client, &ClientApp::loggedIn, channel,
                             xy::control::ServiceNotice::FromEnvironment());
    // A loop that no longer advances is noticed and cured.
    StallWatch stallWatch(*client, channel);
    // 导出诊断包 in the tools menu, once the main window is there.
    std::unique_ptr<xy::controllers::DiagnosticsController> diagnostics;
    QObject::connect(client.get(), &ClientApp::loggedIn, client.get(), [&] {
        if (diagnostics)
            return;
        diagnostics = std::make_unique<xy::controllers::DiagnosticsController>(
            folder.root, client->Log(),
            [&channel] { return xy::control::StatusAnswer(channel.CurrentStatus()); });
        diagnostics->AttachMainWindow(client->Windows().Main());
    });
    // The demo without a display: pictures of every window, then the program ends.
    std::unique_ptr<CaptureRun> capture;
    if (!commandLine.captureDir.isEmpty())
        capture = std::make_unique<CaptureRun>(*client, commandLine.captureDir);
    // Started from a scheduler: the loop starts once logged in, through the one starter (a
    // failure is said in the status log, and here).
    std::unique_ptr<xy::OveruseWait> overuseHour;
    if (const std::optional<xy::plan::PlanTask> task = StartTask(commandLine)) {
        // Nobody is there to start it again after the game's hour of suspension.
        if (task->kind == xy::plan::TaskKind::Wild)
            overuseHour = WaitOutOveruseHour(*client);
        QObject::connect(client.get(), &ClientApp::loggedIn, client.get(), [&client, task] {
            client->Starter().Begin(*task, {}, xy::play::StartFor::CommandLine);
        });
        QObject::connect(
            &client->Starter(), &xy::play::LoopStarter::failed,
            [loop = commandLine.startLoop](const QString& reason, xy::play::StartFor by) {
                if (by == xy::play::StartFor::CommandLine)
                    std::fprintf(stderr, "xingye: --start %s: %s\n", qPrintable(loop),
                                 qPrintable(reason));
            });
    }
    // Started from a scheduler: the day's plan starts once logged in.
    if (commandLine.startLoop == u"plan"_s) {
        QObject::connect(client.get(), &ClientApp::loggedIn, client.get(), [&client] {
            QString reason;
            if (!client->Plan().Start(&reason)) {
                client->Log().AppendLog(xy::GbkFromQString(u"计划无法开始："_s + reason));
                std::fprintf(stderr, "xingye: --start plan: %s\n", qPrintable(reason));
            }
        });
    }
    client->Start();
    const int exitCode = app.exec();
    // The windows and the channel go before the application.
    overuseHour.reset();
    capture.reset();
    diagnostics.reset();
    return exitCode;
}
