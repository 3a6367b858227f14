// xingye-accounts [--accounts-file FILE] [--config FILE] [--start wild] [--capture PNG]
//
// The accounts window: one row per working folder, each played by a client of its own.

#include "accounts/account_list.h"
#include "accounts/accounts_capture.h"
#include "accounts/accounts_controller.h"
#include "accounts/accounts_model.h"
#include "accounts/accounts_window.h"
#include "accounts/client_launcher.h"
#include "app/end_signals.h"
#include "ui/client_look.h"
#include "ui/translations.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"xingye-accounts"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"The accounts window: one client per working folder, their state and their sums."_s);
    parser.addHelpOption();
    const QCommandLineOption accountsFile(
        u"accounts-file"_s,
        u"The list of folders (default: %1)."_s.arg(xy::accounts::AccountList::DefaultFile()),
        u"file"_s);
    const QCommandLineOption config(
        u"config"_s, u"The config.ini every client of this run is started with."_s, u"file"_s);
    const QCommandLineOption start(
        u"start"_s, u"With --capture: start every client with --start wild."_s, u"wild"_s);
    const QCommandLineOption capture(
        u"capture"_s,
        u"Start every listed client, wait for two battles each, save a picture of the window, "
        "end the clients and exit."_s,
        u"png"_s);
    const QCommandLineOption signInsAtOnce(
        u"sign-ins-at-once"_s,
        u"How many clients may sign in at the same time (default %1); a client with a kept "
        "sign-in is done in a second."_s.arg(xy::accounts::ClientLauncher::kSignInsAtOnce),
        u"n"_s);
    parser.addOptions({accountsFile, config, start, capture, signInsAtOnce});
    parser.process(app);
    int atOnce = xy::accounts::ClientLauncher::kSignInsAtOnce;
    if (parser.isSet(signInsAtOnce)) {
        bool ok = false;
        atOnce = parser.value(signInsAtOnce).toInt(&ok);
        if (!ok || atOnce < 1 || atOnce > 100) {
            std::fputs("xingye-accounts: --sign-ins-at-once is a number from 1 to 100\n", stderr);
            return 2;
        }
    }
    if (parser.isSet(start) && parser.value(start) != u"wild"_s) {
        std::fputs("xingye-accounts: --start takes wild\n", stderr);
        return 2;
    }

    xy::ui::ApplyClientLook(app);
    xy::ui::InstallChineseTranslations(app);

    xy::accounts::AccountList list(parser.isSet(accountsFile)
                                       ? parser.value(accountsFile)
                                       : xy::accounts::AccountList::DefaultFile());
    xy::accounts::AccountsController controller(&list);
    controller.SetConfigOverride(parser.value(config));
    controller.Launcher()->SetSignInsAtOnce(atOnce);
    controller.Model()->Start();

    xy::accounts::AccountsWindow window(&controller);
    window.setWindowIcon(xy::ui::ClientIcon());
    window.show();

    // Logging out of the desktop, kill or Ctrl+C: the clients started here end with it.
    xy::app::EndSignals endSignals;
    QObject::connect(&endSignals, &xy::app::EndSignals::endRequested, &app, [&controller, &app] {
        QObject::connect(controller.Launcher(), &xy::accounts::ClientLauncher::allEnded, &app,
                         &QApplication::quit);
        controller.Launcher()->EndAll();
    });

    std::unique_ptr<xy::accounts::AccountsCapture> captureRun;
    if (parser.isSet(capture)) {
        captureRun = std::make_unique<xy::accounts::AccountsCapture>(
            &controller, &window, parser.value(capture), parser.isSet(start));
        QObject::connect(captureRun.get(), &xy::accounts::AccountsCapture::finished, &app,
                         [&app](int code) { app.exit(code); });
        captureRun->Begin();
    }
    return app.exec();
}
