// xingye-signin: the sign-in window with the embedded browser, shown for the client xingye, which
// starts it and drives it over standard input and output (web/sign_in_messages.h). It is the one
// program that carries a browser engine, so the client holds none once sign-in is over.

#include "signin/browser_window.h"
#include "signin/helper_channel.h"
#include "ui/client_look.h"
#include "ui/translations.h"

#include <QApplication>

#include <csignal>
#include <type_traits>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    // A client gone mid-write must not kill the helper before it has closed its browser.
    std::signal(SIGPIPE, SIG_IGN);
    // Qt WebEngine needs this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"xingye-signin"_s);
    xy::ui::ApplyClientLook(app);
    xy::ui::InstallChineseTranslations(app);

    using namespace xy::signin;
    BrowserWindow window;
    HelperChannel channel;
    QObject::connect(&window, &BrowserWindow::navigated, &channel,
                     [&channel](const QString& address) { channel.Send(Navigated{address}); });
    QObject::connect(&window, &BrowserWindow::cookieSet, &channel,
                     [&channel](const QNetworkCookie& cookie, const QUrl& origin) {
                         channel.Send(CookieSet{cookie, origin});
                     });
    QObject::connect(&channel, &HelperChannel::inputClosed, &app, &QCoreApplication::quit);
    QObject::connect(&channel, &HelperChannel::commandReceived, &window,
                     [&window](const Command& command) {
                         std::visit(
                             [&window](const auto& c) {
                                 using T = std::decay_t<decltype(c)>;
                                 if constexpr (std::is_same_v<T, ShowWindow>)
                                     window.Show(c);
                                 else if constexpr (std::is_same_v<T, OpenAddress>)
                                     window.Open(c.address);
                                 else if constexpr (std::is_same_v<T, HideBrowser>)
                                     window.HideBrowser();
                                 else if constexpr (std::is_same_v<T, CaptureWindow>)
                                     window.Capture(c.file);
                                 else if constexpr (std::is_same_v<T, UseProfile>)
                                     window.UseProfile(c.folder);
                                 else if constexpr (std::is_same_v<T, CloseWindow>) {
                                     window.Close();
                                     QCoreApplication::quit();
                                 }
                             },
                             command);
                     });
    // The player closing the window ends the helper too (the last window closed).
    return app.exec();
}
