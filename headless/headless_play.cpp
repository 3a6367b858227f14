// Play without a display: signed in, the web zone login gives the key, the zone client connects
// and the loops get its routes; closed hours at the start are waited for as during play.

#include "headless_client.h"

#include "app/first_login.h"
#include "auto/reconnector.h"
#include "play/kept_sign_in_controller.h"
#include "play/pet_bag_controller.h"
#include "play/push_controller.h"
#include "play/sign_in_wait.h"
#include "play/unattended_play_controller.h"
#include "session/zone_client.h"
#include "stats/stats_recorder.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "util/message_line.h"

namespace xy::headless {

void HeadlessClient::Play() {
    m_playing = true;
    app::LoadGameData(m_ctx, m_options.folder.root, m_log);
    for (const QString& line : std::exchange(m_options.startLines, {}))
        Say(line);
    bool gameClosed = false;
    switch (app::TakeFirstZoneLogin(m_keptSignIn->TakeLogin(),
                                    m_options.services.webApiHost.toStdString(),
                                    m_unattended->Options().reconnect.enabled, m_ctx)) {
    case app::FirstLogin::NoConnection:
        Say(app::NoZoneLoginText());
        EndProgram(ExitNoConnection);
        return;
    case app::FirstLogin::GameClosed:
        gameClosed = true;
        break;
    case app::FirstLogin::Keyed:
        m_keptSignIn->Renew();
        break;
    }
    m_zone = std::make_unique<ZoneClient>(m_ctx, app::ZoneSettingsFrom(m_options.services), m_log,
                                          *this);
    m_loops->Attach(*m_zone);
    // The first pet's level, watched in every bag list for level-up.
    connect(m_loops->PetBag(), &play::PetBagController::petBagListed, m_push.get(),
            &play::PushController::PetBagListed);
    m_unattended->Attach(*m_zone, *this, m_options.services.webApiHost.toStdString(), &m_pages);
    if (Reconnector* reconnector = m_unattended->Reconnection()) {
        connect(reconnector, &Reconnector::reconnected, m_keptSignIn.get(),
                &play::KeptSignInController::Renew);
        // After the loops that ran have been started again: the plan's task goes on.
        m_loops->FollowReconnection(*reconnector);
    }
    if (gameClosed) {
        // The account is known with the first key.
        WaitForGameAtStart(false);
        return;
    }
    StartAccount();
    if (!app::ConnectFirstZone(*m_zone, m_unattended->Options().reconnect.enabled,
                               m_options.services.zoneHost, m_log))
        WaitForGameAtStart(true);
}

void HeadlessClient::StartAccount() {
    if (!m_zone || m_loops->AccountStarted())
        return;
    const QString account = QStringFromGbk(m_ctx.session.Values().accountNumber);
    const QString database = stats::StatsDatabasePath(m_options.folder.root, account);
    m_push->LoggedIn(account, database);
    m_loops->StartAccount(*m_zone, database);
}

void HeadlessClient::WaitForGameAtStart(bool keyGiven) {
    Reconnector* reconnector = m_unattended->Reconnection();
    // Given up before the first login (the network, or no sign-in): as a start without a
    // connection ends. A sign-in that is needed waits for its file, or has its own end.
    connect(reconnector, &Reconnector::connectionGone, this, [this](const QString& why) {
        if (!m_loggedIn && !m_signInWait->Waiting() && !m_ending) {
            Say(why);
            EndProgram(ExitNoConnection);
        }
    });
    reconnector->WaitForGameAtStart(keyGiven);
    if (reconnector->WaitingForGame())
        Say(QStringLiteral("当前时间星野还未开启或正在维护，等待开放后继续（最多等待 %1 分钟）")
                .arg(m_unattended->Options().reconnect.maxWaitMinutes));
}

} // namespace xy::headless
