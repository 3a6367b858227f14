#pragma once

// Messages in the desktop's notification area, for a loop that stopped by itself while the
// player was away. Like the message boxes, a test replaces what shows with a hook.

#include <QString>

#include <functional>

class QSystemTrayIcon;

namespace xy::ui {

struct NotificationRequest {
    QString title;
    QString text;
};

// Shows the message through icon when it is shown, else through an icon of the program's own.
// Where the desktop has no notification area nothing shows. Window thread only.
void ShowNotification(const QString& title, const QString& text, QSystemTrayIcon* icon = nullptr);

// Replaces the notification area: the hook receives every request. An empty function restores
// it. For tests.
void SetNotificationHook(std::function<void(const NotificationRequest&)> hook);

} // namespace xy::ui
