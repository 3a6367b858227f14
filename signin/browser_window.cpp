#include "browser_window.h"

#include "ui/sign_in_window.h"

#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace xy::signin {

BrowserWindow::BrowserWindow(QObject* parent) : QObject(parent) {}

void BrowserWindow::UseProfile(const QString& folder) {
    if (m_profile != nullptr || folder.isEmpty())
        return;
    m_profile = new QWebEngineProfile(QStringLiteral("xingye-signin"), this);
    // Everything the browser keeps stays in the one folder, which the client made user-only and
    // deletes at 退出登录. Its cookies are not among it: the session lives in the client's kept
    // sign-in alone, which the client checks before each use; a second copy here would let the
    // login page through while the client, which never hears of cookies the browser only loaded
    // from disk, holds no session for the zone login.
    m_profile->setPersistentStoragePath(folder);
    m_profile->setCachePath(folder + QStringLiteral("/cache"));
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    Profile();
}

QWebEngineProfile* BrowserWindow::Profile() {
    // A profile without a storage name is off the record: no cookie reaches the disk.
    if (m_profile == nullptr)
        m_profile = new QWebEngineProfile(this);
    if (!m_watching) {
        m_watching = true;
        connect(m_profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, this,
                [this](const QNetworkCookie& cookie) {
                    Q_EMIT cookieSet(cookie, m_view ? m_view->url() : QUrl());
                });
    }
    return m_profile;
}

BrowserWindow::~BrowserWindow() {
    // The page goes before its profile.
    delete m_window.data();
}

void BrowserWindow::Create(const QString& caption) {
    if (m_window)
        return;
    m_window = new ui::SignInWindow(caption);
    auto* view = new QWebEngineView;
    view->setPage(new QWebEnginePage(Profile(), view));
    m_window->PlaceBrowser(view);
    m_view = view;
    connect(view, &QWebEngineView::loadFinished, this,
            [this](bool) { Q_EMIT navigated(m_view ? m_view->url().toString() : QString()); });
}

void BrowserWindow::Show(const ShowWindow& window) {
    Create(window.caption);
    m_window->setWindowTitle(window.caption);
    m_window->resize(window.width, window.height);
    m_window->move(window.left, window.top);
    // Opacity arrives on a scale of 0 to 255 and Qt wants 0.0 to 1.0: 51 becomes 0.2.
    m_window->setWindowOpacity(window.opacity / 255.0);
    m_window->show();
}

void BrowserWindow::Open(const QString& address) {
    Create({});
    m_view->setUrl(QUrl(address));
}

void BrowserWindow::HideBrowser() {
    if (m_view)
        m_view->hide();
}

void BrowserWindow::Capture(const QString& file) {
    if (m_window)
        m_window->grab().save(file, "PNG");
}

void BrowserWindow::Close() {
    if (m_window)
        m_window->close();
}

} // namespace xy::signin
