/*
 * Sends a message to the hook if one is set, otherwise to a tray icon: the caller's if it is
 * visible, else one created here on demand.
 */
#include "notification.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>

#include <utility>

namespace xy::ui {
namespace {

std::function<void(const NotificationRequest&)>& Hook() {
    static std::function<void(const NotificationRequest&)> hook;
    return hook;
}

// The program's own icon, made on first use and kept until the program ends.
QSystemTrayIcon* OwnIcon() {
    // The application object owns the icon and deletes it; QPointer then turns null, so a later
    // call makes a new icon instead of using a dangling pointer.
    static QPointer<QSystemTrayIcon> icon;
    if (icon.isNull()) {
        icon = new QSystemTrayIcon(QApplication::windowIcon(), qApp);
        icon->setObjectName(QStringLiteral("NotificationMessages"));
    }
    return icon.data();
}

} // namespace

void ShowNotification(const QString& title, const QString& text, QSystemTrayIcon* icon) {
    if (Hook()) {
        Hook()({title, text});
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    QSystemTrayIcon* shown = icon != nullptr && icon->isVisible() ? icon : OwnIcon();
    // The program's own icon starts hidden, and a balloon needs a visible icon; for one already
    // visible this changes nothing.
    shown->show();
    shown->showMessage(title, text, QSystemTrayIcon::Information);
}

void SetNotificationHook(std::function<void(const NotificationRequest&)> hook) {
    Hook() = std::move(hook);
}

} // namespace xy::ui
