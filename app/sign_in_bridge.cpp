// The web sign-in: the player signs in on the operator's page in the embedded browser; arriving
// at the game's landing page hands over to the main window, which logs in to the game's web API
// with the browser's cookies and then connects to the zone server.

#include "client_app.h"

#include "app/first_login.h"
#include "app/sign_in_browser.h"
#include "auto/reconnector.h"
#include "bind/packet_log_binding.h"
#include "bind/pet_bag_binding.h"
#include "bind/plan_binding.h"
#include "bind/profile_binding.h"
#include "bind/statistics_binding.h"
#include "bind/warehouse_binding.h"
#include "bind/window_loop_views.h"
#include "controllers/options_window_controller.h"
#include "game/reference_data.h"
#include "net/zone_connection.h"
#include "play/kept_sign_in_controller.h"
#include "play/loop_starter.h"
#include "play/pet_bag_controller.h"
#include "play/plan_controller.h"
#include "play/profile_controller.h"
#include "play/push_controller.h"
#include "play/sign_in_wait.h"
#include "play/statistics_controller.h"
#include "play/unattended_play_controller.h"
#include "play/warehouse_controller.h"
#include "session/zone_client.h"
#include "ui/message_box.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "web/cookie_store.h"
#include "web/zone_login.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace xy::app {

// Starts the sign-in helper, which shows the sign-in window as this one stands for it, and
// points its browser at the login page.
void ClientApp::PrepareBrowser() {
    // A browser that would end at once, leaving the player with nothing, is refused in words.
    if (const QString refusal = SignInBrowser::Refusal(); !refusal.isEmpty()) {
        EndWithMessage(refusal, ExitUsage);
        return;
    }
    ui::SignInWindow* signIn = m_windows->SignIn();
    m_browser = std::make_unique<SignInBrowser>(m_options.signInHelper.isEmpty()
                                                    ? SignInBrowser::DefaultProgram()
                                                    : m_options.signInHelper);
    // Every cookie the login pages set goes to the client's own cookie jar, so that the web zone
    // login carries the browser's session.
    connect(m_browser.get(), &SignInBrowser::cookieReceived, this,
            [](const QNetworkCookie& cookie, const QUrl& origin) {
                CookieStore::Instance().Add(cookie, origin);
            });
    connect(m_browser.get(), &SignInBrowser::navigated, this, &ClientApp::OnBrowserNavigated);
    // Queued: the helper may fail to start inside the sign-in window's created event.
    connect(m_browser.get(), &SignInBrowser::ended, this, &ClientApp::OnBrowserEnded,
            Qt::QueuedConnection);
    connect(signIn, &ui::ClientWindow::aboutToBeDestroyed, m_browser.get(), &SignInBrowser::Close);
    // With the sign-in kept, the browser keeps its profile in the working folder too, so that
    // the operator's own "remember me" lasts as in a desktop browser.
    QString profile;
    if (m_keptSignIn->Remember()) {
        QString why;
        profile = m_keptSignIn->PrepareBrowserProfile(&why);
        if (profile.isEmpty() && !why.isEmpty())
            m_options.startLines.append(why);
    }
    m_browser->Start({signIn->windowTitle(), signIn->width(), signIn->height(),
                      qRound(signIn->windowOpacity() * 255), signIn->x(), signIn->y()},
                     m_pages.loginPage, profile);
}

void ClientApp::OnBrowserNavigated(const QString& address) {
    ui::SignInWindow* signIn = m_windows->SignIn();
    if (m_signInDone || signIn == nullptr)
        return;
    if (address == m_pages.loginPage)
        Q_EMIT loginPageLoaded();
    if (!m_pages.IsSignedInAddress(address))
        return;
    m_signInDone = true;
    // A new sign-in is kept again, also after 退出登录 earlier in this run.
    m_keptSignIn->SignedIn();

    m_browser->HideBrowser();
    if (std::exchange(m_signingInAgain, false)) {
        // The main window is there: the browser's fresh cookies renew the zone login.
        signIn->close();
        m_unattended->SignedInAgain();
        return;
    }
    if (m_options.signInOnly) {
        EndAfterSignInOnly();
        return;
    }
    // Closing the sign-in window ends the helper and its browser.
    OpenMainWindowSignedIn();
}

// The helper ended before sign-in (the player closed its window, or it crashed): as when the
// player closes the sign-in window, the program ends.
void ClientApp::OnBrowserEnded() {
    if (m_signInDone)
        return;
    if (auto* signIn = m_windows->SignIn())
        signIn->close();
    // A sign-in made only to be kept: a script must not take the closed window for a kept one.
    if (m_options.signInOnly) {
        EndWithMessage(QStringLiteral("没有登录，什么也没有保存"), ExitFailure);
        return;
    }
    EndProgram(0);
}

void ClientApp::OnMainWindowCreated() {
    for (const QString& line : m_options.startLines)
        m_log.AppendLog(GbkFromQString(line));
    if (auto* main = m_windows->Main())
        m_packetLogView->AttachTo(*main);
    bool gameClosed = false;
    if (!WebZoneLogin(&gameClosed))
        return;
    auto* main = m_windows->Main();
    m_zone = std::make_unique<ZoneClient>(m_ctx, ZoneSettingsFrom(m_options.services), m_log, *this,
                                          main->RefreshTimer());
    m_profile = std::make_unique<play::ProfileController>(
        m_ctx, m_profileModel, m_log, *this, *m_zone, m_options.services.resourceBase.toStdString(),
        m_wildBattleModel);
    m_profileView = std::make_unique<bind::ProfileBinding>(*m_profile, m_profileModel, *m_windows);
    connect(main, &ui::MainWindow::settingsClicked, &m_log, &StatusLog::AppendSeparator);
    m_warehouse = std::make_unique<play::WarehouseController>(
        m_ctx, m_warehouseModel,
        play::WarehouseController::Options{m_options.folder.pictures,
                                           m_options.services.resourceBase.toStdString(), &m_log});
    m_warehouseView =
        std::make_unique<bind::WarehouseBinding>(*m_warehouse, m_warehouseModel, *m_windows);
    m_warehouse->Attach(m_zone->Routes());
    m_petBag = std::make_unique<play::PetBagController>(
        m_ctx, m_petBagModel, m_zone->Routes(),
        play::PetBagController::Options{m_options.folder.pictures,
                                        m_options.services.resourceBase.toStdString()},
        m_wildBattleModel);
    m_petBagView = std::make_unique<bind::PetBagBinding>(*m_petBag, m_petBagModel, *m_windows);
    connect(m_petBag.get(), &play::PetBagController::warehouseListWanted, m_warehouse.get(),
            &play::WarehouseController::AskForChangedList);
    m_unattended->Attach(*m_zone, *this, m_options.services.webApiHost.toStdString(), &m_pages);
    m_optionsWindow->AddMenuEntry(*main);
    AddSignOutEntry(*main);
    if (Reconnector* reconnector = m_unattended->Reconnection())
        connect(reconnector, &Reconnector::reconnected, m_keptSignIn.get(),
                &play::KeptSignInController::Renew);
    m_planView->AddMenuEntry(*main);
    // Temple starts check the line-up on a fresh pet bag list.
    Starter().WatchPetBag(true);
    connect(m_petBag.get(), &play::PetBagController::petBagListed, &Starter(),
            &play::LoopStarter::PetBagListed);
    // After the loops that ran have been started again: the plan's task goes on.
    connect(m_unattended->Reconnection(), &Reconnector::reconnected, m_plan.get(),
            &play::PlanController::OnReconnected, Qt::QueuedConnection);
    // The first pet's level, watched in every bag list for level-up.
    connect(m_petBag.get(), &play::PetBagController::petBagListed, m_push.get(),
            &play::PushController::PetBagListed);
    // A client that waits for the game learns its account with the first key.
    if (gameClosed) {
        WaitForGameAtStart(false);
        return;
    }
    StartAccount();
    if (!ConnectFirstZone(*m_zone, m_unattended->Options().reconnect.enabled,
                          m_options.services.zoneHost, m_log))
        WaitForGameAtStart(true);
}

void ClientApp::StartAccount() {
    if (m_statistics || !m_zone || !m_petBag)
        return;
    const QString account = QStringFromGbk(m_ctx.session.Values().accountNumber);
    const QString database = stats::StatsDatabasePath(m_options.folder.root, account);
    m_statistics = std::make_unique<play::StatisticsController>(m_ctx, m_log, database);
    m_push->LoggedIn(account, database);
    m_statistics->AttachZone(m_zone->Session());
    m_statistics->AttachPetBag(*m_petBag);
    m_statisticsView = std::make_unique<bind::StatisticsBinding>(*m_statistics);
    m_statisticsView->AttachMainWindow(m_windows->Main());
}

void ClientApp::WaitForGameAtStart(bool keyGiven) {
    Reconnector* reconnector = m_unattended->Reconnection();
    // Given up before the first login (the network, or no sign-in): as a start without a
    // connection ends. A sign-in that is needed has its own end, or its window.
    connect(reconnector, &Reconnector::connectionGone, this, [this](const QString& why) {
        const bool waitingForSignIn = m_signInWait && m_signInWait->Waiting();
        if (!m_loggedIn && !m_signingInAgain && !waitingForSignIn && !m_ending)
            EndWithMessage(why, ExitNoConnection);
    });
    reconnector->WaitForGameAtStart(keyGiven);
    if (reconnector->WaitingForGame())
        std::fprintf(
            stderr, "xingye: %s\n",
            QStringLiteral("当前时间星野还未开启或正在维护，等待开放后继续（最多等待 %1 分钟）")
                .arg(m_unattended->Options().reconnect.maxWaitMinutes)
                .toLocal8Bit()
                .constData());
}

void ClientApp::SignInAgain() {
    if (m_windows->SignIn() != nullptr)
        return;
    if (EndWhenNobodyCanSignIn())
        return;
    m_signInDone = false;
    m_keptSignIn->SignInLost();
    m_signingInAgain = true;
    m_windows->OpenSignInWindow(); // its created event starts the helper
}

// Returns false when the program ends.
bool ClientApp::WebZoneLogin(bool* gameClosed) {
    // The kept sign-in's zone login has just been answered: its key is fresh.
    switch (TakeFirstZoneLogin(m_keptSignIn->TakeLogin(),
                               m_options.services.webApiHost.toStdString(),
                               m_unattended->Options().reconnect.enabled, m_ctx)) {
    case FirstLogin::GameClosed:
        *gameClosed = true;
        return true;
    case FirstLogin::NoConnection:
        EndWithMessage(NoZoneLoginText(), ExitNoConnection);
        return false;
    case FirstLogin::Keyed:
        break;
    }
    m_keptSignIn->Renew();
    return true;
}

} // namespace xy::app
