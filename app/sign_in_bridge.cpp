// The web sign-in: the player signs in on the operator's page in the embedded browser; arriving
// at the game's landing page hands over to the main window, which logs in to the game's web API
// with the browser's cookies and then connects to the zone server.

#include "client_app.h"
#include "warehouse_wiring.h"

#include "app/pet_bag_wiring.h"
#include "app/profile_wiring.h"
#include "game/reference_data.h"
#include "game/zone_client.h"
#include "net/zone_connection.h"
#include "ui/client_windows.h"
#include "ui/sign_in_window.h"
#include "web/cookie_store.h"
#include "web/zone_login.h"

#include <QPushButton>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace xy::app {

namespace {

ZoneSettings ZoneSettingsFrom(const ServiceSettings& services) {
    ZoneSettings settings;
    settings.zoneHost = services.zoneHost.toStdString();
    settings.zoneDomain = services.zoneDomain.toStdString();
    settings.zonePort = static_cast<std::uint16_t>(services.zonePort);
    for (const QString& zone : services.alternateZones)
        settings.alternateZones.push_back(zone.toStdString());
    return settings;
}

} // namespace

void ClientApp::PrepareBrowser() {
    QWebEngineView* browser = m_windows->SignIn()->Browser();
    // An off-the-record profile keeps the sign-in cookies in memory only: they never reach a file.
    // Every cookie the login pages set is handed to the client's own cookie jar, so that the web
    // zone login carries the browser's session.
    m_browserProfile = new QWebEngineProfile(this);
    connect(m_browserProfile->cookieStore(), &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) {
                QUrl origin;
                if (auto* signIn = m_windows->SignIn(); signIn && signIn->Browser())
                    origin = signIn->Browser()->url();
                CookieStore::Instance().Add(cookie, origin);
            });
    browser->setPage(new QWebEnginePage(m_browserProfile, browser));
    connect(browser, &QWebEngineView::loadFinished, this, [this](bool) { OnBrowserNavigated(); });
}

void ClientApp::OnBrowserNavigated() {
    ui::SignInWindow* signIn = m_windows->SignIn();
    if (m_signInDone || signIn == nullptr || signIn->Browser() == nullptr)
        return;
    const QString address = signIn->Browser()->url().toString();
    if (address == m_pages.loginPage && m_loginPageLoadedMs < 0)
        m_loginPageLoadedMs = m_sinceStart.elapsed();
    if (!m_options.captureFolder.isEmpty() && address == m_pages.loginPage) {
        // The page is painted a moment after it has loaded.
        QTimer::singleShot(800, this, [this] {
            if (auto* window = m_windows->SignIn())
                CaptureWindow(window, QStringLiteral("sign-in-window"));
        });
    }
    if (!m_pages.IsSignedInAddress(address))
        return;
    m_signInDone = true;

    signIn->Browser()->hide();
    const std::filesystem::path workFolder = m_options.folder.root.toStdString();
    m_ctx.reference.LoadReferenceData(ReferenceText(workFolder));
    m_ctx.reference.SetExperienceTable(ExperienceTable(workFolder));
    m_windows->OpenMainWindow(); // its created event logs in and connects
    if (auto* stillOpen = m_windows->SignIn())
        stillOpen->close();
}

void ClientApp::OnMainWindowCreated() {
    if (!WebZoneLogin())
        return;
    auto* main = m_windows->Main();
    m_zone = std::make_unique<ZoneClient>(main->Connection(), m_ctx,
                                          ZoneSettingsFrom(m_options.services), m_log, *this,
                                          main->RefreshTimer());
    m_profile = std::make_unique<ProfileWiring>(*m_windows, m_ctx, m_log, *this, *m_zone,
                                                m_options.services.resourceBase.toStdString());
    connect(main->SettingsButton(), &QPushButton::clicked, &m_log, &StatusLog::AppendSeparator);
    m_warehouse = std::make_unique<WarehouseWiring>(
        m_ctx, *m_windows,
        WarehouseWiring::Options{m_options.folder.pictures,
                                 m_options.services.resourceBase.toStdString()});
    m_warehouse->Attach(m_zone->Routes());
    m_petBag = std::make_unique<PetBagWiring>(
        m_ctx, *m_windows, m_zone->Routes(),
        PetBagWiring::Options{m_options.folder.pictures,
                              m_options.services.resourceBase.toStdString()});
    m_zone->ConnectBuiltInZone();
}

// Returns false when the program ends.
bool ClientApp::WebZoneLogin() {
    LoginValues values = FetchZoneLogin(m_options.services.webApiHost.toStdString());
    if (values.loginKey.empty()) {
        ShowMessage(QStringLiteral("当前时间星野还未开启或您的网络不稳定,"), {});
        EndProgram(0);
        return false;
    }
    m_ctx.session.Replace(std::move(values));
    return true;
}

} // namespace xy::app
