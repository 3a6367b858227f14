// xingye [--workdir DIR] [--config FILE] [--screenshots DIR] [--capture DIR] [--packet-log FILE]
//        [--start wild [--monster WHICH] [--skill WHICH]]
// xingye --push-test [--workdir DIR]

#include "app/client_app.h"
#include "app/control_bridge.h"
#include "app/end_signals.h"
#include "app/push_test_command.h"
#include "app/service_settings.h"
#include "app/settings_files.h"
#include "app/update_check.h"
#include "app/working_folder.h"
#include "app/working_folder_lock.h"
#include "controllers/auto_start_controller.h"
#include "demo/capture_run.h"
#include "ui/client_look.h"
#include "ui/drawing_threads.h"
#include "ui/message_box.h"
#include "ui/screenshots.h"
#include "ui/translations.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    // The push test needs no display: it runs before any window can be asked for.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        const xy::app::CommandLine early = xy::app::ParseCommandLine(arguments);
        if (early.pushTest && early.error.isEmpty() && !early.help) {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(u"xingye"_s);
            return xy::app::RunPushTestCommand(early);
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"xingye"_s);

    const xy::app::CommandLine commandLine = xy::app::ParseCommandLine(app.arguments());
    if (!commandLine.error.isEmpty() || commandLine.help) {
        const bool ok = commandLine.error.isEmpty();
        if (!ok)
            std::fprintf(stderr, "xingye: %s\n", qPrintable(commandLine.error));
        std::fputs(qPrintable(xy::app::CommandLineHelp()), ok ? stdout : stderr);
        return ok ? 0 : 2;
    }

    xy::ui::ApplyClientLook(app);
    xy::ui::KeepDrawingOnOnePoolThread();
    xy::ui::InstallChineseTranslations(app);
    const xy::app::WorkingFolder folder = xy::app::ResolveWorkingFolder(commandLine);
    const xy::app::ServiceSettings services = xy::app::LoadServiceSettings(folder.configFile);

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
        return files.isEmpty() ? 1 : 0;
    }

    QDir().mkpath(folder.root);
    // Only a living client holds the folder; a lock that cannot be made is played on without.
    const xy::app::WorkingFolderLock lock(folder.root);
    if (lock.GetState() == xy::app::WorkingFolderLock::State::InUse) {
        xy::ui::ShowMessage(xy::app::WorkingFolderInUseMessage(folder.root));
        return 1;
    }

    xy::app::SettingsFiles settings(folder.settings);
    xy::app::ClientApp client({folder,
                               services,
                               &settings,
                               {},
                               commandLine.packetLogFile,
                               xy::app::UnlockedFolderLines(lock, folder.root)});
    if (!client.PacketLogFileOpen()) {
        std::fprintf(stderr, "xingye: cannot write %s\n", qPrintable(commandLine.packetLogFile));
        return 2;
    }
    // Logging out of the desktop, kill or Ctrl+C: end as a closed main window does.
    xy::app::EndSignals endSignals;
    QObject::connect(&endSignals, &xy::app::EndSignals::endRequested, &client, [&client] {
        client.MarkEnding();
        client.Windows().CloseForEnd();
    });
    // Other programs ask it how it plays, and tell it to start, stop, show itself or end.
    xy::app::ControlBridge channel(client, folder.root);
    channel.Listen();
    // The demo without a display: pictures of every window, then the program ends.
    std::unique_ptr<xy::app::CaptureRun> capture;
    if (!commandLine.captureDir.isEmpty())
        capture = std::make_unique<xy::app::CaptureRun>(client, commandLine.captureDir);
    // Started from a scheduler: the wild battle loop starts once logged in.
    std::unique_ptr<xy::controllers::AutoStartController> autoStart;
    if (commandLine.startLoop == u"wild"_s) {
        autoStart = std::make_unique<xy::controllers::AutoStartController>(
            client.Windows(), client.WildBattleLoop(), client.Log(),
            xy::controllers::AutoStartController::Choice{commandLine.monster, commandLine.skill});
        QObject::connect(&client, &xy::app::ClientApp::loggedIn, autoStart.get(),
                         &xy::controllers::AutoStartController::Begin);
        QObject::connect(autoStart.get(), &xy::controllers::AutoStartController::failed,
                         [](const QString& reason) {
                             std::fprintf(stderr, "xingye: --start wild: %s\n", qPrintable(reason));
                         });
    }
    client.Start();
    return app.exec();
}
