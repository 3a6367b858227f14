#include "options_capture.h"

#include "controllers/unattended_play_controller.h"
#include "ui/options_window.h"

#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace xy::app {

namespace {

// A moment for a page to be laid out and painted before it is grabbed.
constexpr int kPageSettleMs = 300;

void SavePage(QPointer<ui::OptionsWindow> window, QPointer<QTabWidget> pages, int page,
              std::function<void(QWidget*, const QString&)> save, std::function<void()> done) {
    if (window == nullptr || pages == nullptr || page >= pages->count()) {
        if (window != nullptr)
            window->reject();
        done();
        return;
    }
    pages->setCurrentIndex(page);
    QTimer::singleShot(kPageSettleMs, window, [=] {
        if (window != nullptr)
            save(window, QStringLiteral("options-window-%1").arg(page + 1));
        SavePage(window, pages, page + 1, save, done);
    });
}

} // namespace

void CaptureOptions(controllers::UnattendedPlayController& unattended,
                    std::function<void(QWidget*, const QString&)> save,
                    std::function<void()> done) {
    unattended.OpenWindow();
    QPointer<ui::OptionsWindow> window = unattended.Window();
    if (window == nullptr) {
        done();
        return;
    }
    QPointer<QTabWidget> pages = window->findChild<QTabWidget*>();
    if (pages != nullptr) {
        SavePage(window, pages, 0, save, done);
        return;
    }
    QTimer::singleShot(kPageSettleMs, window, [window, save, done] {
        if (window != nullptr) {
            save(window, QStringLiteral("options-window"));
            window->reject();
        }
        done();
    });
}

} // namespace xy::app
