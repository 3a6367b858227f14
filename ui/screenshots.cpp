#include "screenshots.h"

#include "client_windows.h"
#include "pet_bag_window.h"
#include "sign_in_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWebEngineView>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace xy::ui {
namespace {

// Lets the windows be laid out and painted (and the browser start) before they are grabbed.
void Settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (timer.elapsed() < milliseconds);
}

} // namespace

QStringList SaveWindowScreenshots(const QString& dir, const QString& caption, bool withBrowser) {
    QDir().mkpath(dir);
    ClientWindows windows({caption, nullptr, withBrowser});

    std::vector<std::pair<QString, QWidget*>> shots;
    SignInWindow* signIn = windows.OpenSignInWindow();
    if (QWebEngineView* browser = signIn->Browser())
        browser->setHtml(u"<html><body style='background:#fff'></body></html>"_s);
    shots.emplace_back(u"signin"_s, signIn);
    shots.emplace_back(u"main"_s, windows.OpenMainWindow());
    static constexpr std::pair<WindowKind, const char16_t*> kTools[] = {
        {WindowKind::Map, u"map"},
        {WindowKind::PetBag, u"petbag"},
        {WindowKind::Credit, u"credit"},
        {WindowKind::Warehouse, u"warehouse"},
        {WindowKind::WildBattle, u"wildbattle"},
        {WindowKind::FastLevelling, u"fastlevelling"}};
    for (const auto& [kind, name] : kTools)
        shots.emplace_back(QString::fromUtf16(name), windows.Open(kind));
    Settle(withBrowser ? 1500 : 200);

    QStringList written;
    auto save = [&](const QString& name, QWidget* window) {
        const QString file = QDir(dir).filePath(name + u".png"_s);
        if (window->grab().save(file, "PNG"))
            written.append(file);
    };
    for (const auto& [name, window] : shots)
        save(name, window);

    // The sign-in window once sign-in is complete: the browser hidden, the label under it shown.
    if (QWebEngineView* browser = signIn->Browser())
        browser->hide();
    // The pet bag window widened to show the replacement list.
    PetBagWindow* petBag = windows.PetBag();
    petBag->resize(PetBagWindow::kWideWidth, petBag->height());
    Settle(100);
    save(u"signin-done"_s, signIn);
    save(u"petbag-wide"_s, petBag);
    return written;
}

} // namespace xy::ui
