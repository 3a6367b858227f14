#include "options_capture.h"

#include "controllers/options_window_controller.h"
#include "ui/notify_page.h"
#include "ui/options_window.h"

#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace xy::app {

namespace {

// A moment for a page to be laid out and painted before it is grabbed.
constexpr int kPageSettleMs = 300;

// The page 通知 as a player fills it in: a webhook to their own server and a Bark channel whose
// key was saved before (the page never shows it). Only shown: the window closes unsaved.
void ShowDemoChannels(ui::NotifyPage& page) {
    push::PushSettings settings = page.Settings();
    push::PushChannel webhook;
    webhook.kind = push::ServiceKind::Webhook;
    webhook.id = settings.NewChannelId(webhook.kind);
    webhook.address = QStringLiteral("https://example.com/xingye-hook");
    webhook.events = push::EventChoice::Trouble;
    settings.channels.push_back(webhook);
    push::PushChannel bark;
    bark.kind = push::ServiceKind::Bark;
    bark.id = settings.NewChannelId(bark.kind);
    bark.key = QStringLiteral("demo-device-key");
    settings.channels.push_back(bark);
    settings.quiet = *push::ParseQuietHours(QStringLiteral("00:00-07:00"));
    page.SetSettings(settings);
    page.ChannelList()->setCurrentRow(static_cast<int>(settings.channels.size()) - 1);
}

void SavePage(QPointer<ui::OptionsWindow> window, QPointer<QTabWidget> pages, int page,
              std::function<void(QWidget*, const QString&)> save, std::function<void()> done) {
    if (window == nullptr || pages == nullptr || page >= pages->count()) {
        if (window != nullptr)
            window->reject();
        done();
        return;
    }
    if (auto* notify = qobject_cast<ui::NotifyPage*>(pages->widget(page)))
        ShowDemoChannels(*notify);
    pages->setCurrentIndex(page);
    QTimer::singleShot(kPageSettleMs, window, [=] {
        if (window != nullptr) {
            // No focus frame on the tab in the picture.
            if (QWidget* focused = window->focusWidget())
                focused->clearFocus();
            save(window, QStringLiteral("options-window-%1").arg(page + 1));
        }
        SavePage(window, pages, page + 1, save, done);
    });
}

} // namespace

void CaptureOptions(controllers::OptionsWindowController& options,
                    std::function<void(QWidget*, const QString&)> save,
                    std::function<void()> done) {
    options.OpenWindow();
    QPointer<ui::OptionsWindow> window = options.Window();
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
