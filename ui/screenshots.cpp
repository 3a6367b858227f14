/*
 * Opens the client's windows, lets them paint and saves a picture of each as a PNG. The windows of
 * the first part belong to one local registry, while the options window is a local object of its
 * own. Every grab follows a Settle, because layout and painting need the event loop to run.
 */
#include "screenshots.h"

#include "notify_page.h"
#include "options_window.h"
#include "pet_bag_window.h"
#include "sign_in_window.h"
#include "window_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QTabWidget>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace xy::ui {
namespace {

// Lets the windows be laid out and painted before they are grabbed.
void Settle(int milliseconds) {
    // Events are handled at least once, even for a wait of 0, and then repeatedly until the time
    // is up.
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (timer.elapsed() < milliseconds);
}

} // namespace

QStringList SaveWindowScreenshots(const QString& dir, const QString& caption) {
    QDir().mkpath(dir);
    WindowRegistry windows({caption, nullptr});

    // All windows are opened first, so that a single Settle covers them all.
    std::vector<std::pair<QString, QWidget*>> shots;
    shots.emplace_back(u"signin"_s, windows.OpenSignInWindow());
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
    Settle(200);

    QStringList written;
    // Only a file that was really written enters the list, so a failed save shows up as a missing
    // name.
    auto save = [&](const QString& name, QWidget* window) {
        const QString file = QDir(dir).filePath(name + u".png"_s);
        if (window->grab().save(file, "PNG"))
            written.append(file);
    };
    for (const auto& [name, window] : shots)
        save(name, window);

    // The pet bag window widened to show the replacement list.
    PetBagWindow* petBag = windows.PetBag();
    // Done after the loop above, so petbag.png keeps the width the window opened with.
    petBag->resize(PetBagWindow::kWideWidth, petBag->height());
    Settle(100);
    save(u"petbag-wide"_s, petBag);

    // The window 选项 with both its pages; the page 通知 with a robot whose key is kept.
    OptionsWindow options;
    // Sample settings, so that the page 通知 has a channel and quiet hours (00:00 to 07:00) to show.
    push::PushSettings push;
    push::PushChannel robot;
    robot.id = u"dingtalk"_s;
    robot.kind = push::ServiceKind::DingTalk;
    robot.key = u"kept"_s;
    robot.events = push::EventChoice::Trouble;
    push.channels = {robot};
    push.quiet = {QTime(0, 0), QTime(7, 0)};
    options.SetPushSettings(push);
    options.show();
    Settle(100);
    save(u"options"_s, &options);
    // A tab widget shows just its current page, so the second page needs its own switch, wait and
    // grab.
    options.Pages()->setCurrentWidget(options.Notify());
    Settle(100);
    save(u"options-notify"_s, &options);
    return written;
}

bool SaveMessageBoxScreenshot(const QString& file, const MessageRequest& request) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(request);
    // show() returns at once, unlike exec(), so no answer is awaited; the box is destroyed when
    // the function returns.
    box->show();
    Settle(200);
    return box->grab().save(file, "PNG");
}

} // namespace xy::ui
