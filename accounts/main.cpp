// xingye-accounts [--accounts-file FILE] [--config FILE] [--start wild] [--capture PNG]
//
// The accounts window: one row per working folder, each played by a client of its own.

#include "accounts/account_list.h"
#include "accounts/accounts_capture.h"
#include "accounts/accounts_command_line.h"
#include "accounts/accounts_controller.h"
#include "accounts/accounts_model.h"
#include "accounts/accounts_window.h"
#include "accounts/client_launcher.h"
#include "app/end_signals.h"
#include "app/start_checks.h"
#include "ui/client_look.h"
#include "ui/message_box.h"
#include "ui/translations.h"

#include <QApplication>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(u"xingye-accounts"_s);
    // Help, version and a wrong command line are told on the terminal, display or none: the
    // window's application comes only after them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const xy::accounts::AccountsCommandLine commandLine =
        xy::accounts::ParseAccountsCommandLine(arguments);
    if (commandLine.help || commandLine.version) {
        std::fputs(
            (commandLine.help ? xy::accounts::AccountsHelp() : xy::accounts::AccountsVersion())
                .toUtf8()
                .constData(),
            stdout);
        return 0;
    }
    if (!commandLine.error.isEmpty()) {
        std::fputs(xy::accounts::AccountsUsageError(commandLine.error).toUtf8().constData(),
                   stderr);
        return 2;
    }

    // Without one the toolkit would abort in English: the same words as the client's instead.
    if (!xy::app::DisplayAvailable()) {
        std::fputs(xy::app::NoDisplayMessage(u"xingye-accounts"_s).toLocal8Bit().constData(),
                   stderr);
        return 2;
    }

    QApplication app(argc, argv);
    // The demo's capture run has nobody at the window: no question waits for a click.
    xy::ui::SetNobodyToClick(!commandLine.capture.isEmpty());
    xy::ui::ApplyClientLook(app);
    xy::ui::InstallChineseTranslations(app);

    xy::accounts::AccountList list(commandLine.accountsFile.isEmpty()
                                       ? xy::accounts::AccountList::DefaultFile()
                                       : commandLine.accountsFile);
    xy::accounts::AccountsController controller(&list);
    controller.SetConfigOverride(commandLine.config);
    controller.Launcher()->SetSignInsAtOnce(commandLine.signInsAtOnce);
    controller.Model()->Start();

    xy::accounts::AccountsWindow window(&controller);
    window.setWindowIcon(xy::ui::ClientIcon());
    window.show();

    // Logging out of the desktop, kill or Ctrl+C: the clients started here end with it.
    xy::app::EndSignals endSignals;
    QObject::connect(&endSignals, &xy::app::EndSignals::endRequested, &app, [&controller, &app] {
        xy::ui::CloseMessageBoxes();
        QObject::connect(controller.Launcher(), &xy::accounts::ClientLauncher::allEnded, &app,
                         &QApplication::quit);
        controller.Launcher()->EndAll();
    });

    std::unique_ptr<xy::accounts::AccountsCapture> captureRun;
    if (!commandLine.capture.isEmpty()) {
        captureRun = std::make_unique<xy::accounts::AccountsCapture>(
            &controller, &window, commandLine.capture, commandLine.startWild);
        QObject::connect(captureRun.get(), &xy::accounts::AccountsCapture::finished, &app,
                         [&app](int code) { app.exit(code); });
        captureRun->Begin();
    }
    return app.exec();
}
