#pragma once

// The sign-in window as the player sees it: the window of the client's layout with the embedded
// browser 超文本浏览框1 over the label. The browser uses an off-the-record profile, so the
// cookies of the login pages stay in memory, unless it is given a folder to keep its profile in
// (the working folder's, when the player keeps the sign-in): then what the pages store (local
// storage, the cache) survives the run as in a desktop browser, while the cookies still stay in
// memory: the client keeps the session itself. Each cookie is reported, with every finished
// navigation, to whoever drives the window.

#include "web/sign_in_messages.h"

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebEngineProfile;
class QWebEngineView;

namespace xy::ui {
class SignInWindow;
}

namespace xy::signin {

class BrowserWindow : public QObject {
    Q_OBJECT
public:
    explicit BrowserWindow(QObject* parent = nullptr);
    ~BrowserWindow() override;

    // Before the window is shown; later it changes nothing.
    void UseProfile(const QString& folder);
    void Show(const ShowWindow& window);
    void Open(const QString& address);
    void HideBrowser();
    void Capture(const QString& file);
    void Close();

Q_SIGNALS:
    void navigated(const QString& address);
    void cookieSet(const QNetworkCookie& cookie, const QUrl& origin);

private:
    void Create(const QString& caption);
    QWebEngineProfile* Profile();

    QWebEngineProfile* m_profile = nullptr;
    bool m_watching = false;
    QPointer<ui::SignInWindow> m_window;
    QPointer<QWebEngineView> m_view;
};

} // namespace xy::signin
