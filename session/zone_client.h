#pragma once

// The client's side of the zone connection, put together: the session that connects and logs in,
// the dispatcher that routes what arrives, the login reply and the 30-second online-time timer.
//
//   ZoneClient zone(ctx, settings, log, shell);   // on the run's zone link (ctx.link)
//   zone.Routes().onPetBagList = ...;             // handlers of later features, window tests
//   zone.ConnectBuiltInZone();                    // after the web zone login has set the values

#include "game/run_context.h"
#include "net/zone_connection.h"
#include "session/packet_dispatcher.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "session/zone_login_reply.h"
#include "session/zone_session.h"

#include <QObject>
#include <QTimer>

namespace xy {

class ZoneClient : public QObject {
    Q_OBJECT
public:
    // Lives on the window thread; the run's zone link brings it the packets. Everything given
    // must outlive the client. refreshTimer is the main window's 刷新时间; without one the client
    // keeps a timer of its own.
    ZoneClient(RunContext& ctx, ZoneSettings settings, StatusLog& log, ShellActions& shell,
               QTimer* refreshTimer = nullptr, QObject* parent = nullptr);

    // Connects and logs in to the zone that the text names; see ZoneSession::ConnectZone.
    bool ConnectZone(const Text& zoneConnectionText);
    // The zone the client is built for, on the zone_host setting.
    bool ConnectBuiltInZone();
    // The same without ending the program when the server cannot be reached (a reconnection).
    bool TryConnectBuiltInZone();

    // Asked when a login reply holds the notice "too frequent": true waits it out (the caller
    // logs in again later), false or none ends the program as the notice does.
    void SetTooFrequentWaiter(std::function<bool()> waiter) {
        m_tooFrequentWaiter = std::move(waiter);
    }

    // The handlers and window tests of the dispatcher; the login reply is already in place.
    InboundRoutes& Routes() { return m_dispatcher.Routes(); }
    PacketDispatcher& Dispatcher() { return m_dispatcher; }
    ZoneSession& Session() { return m_session; }

    // 刷新时间: inactive until the login reply; then every 30 s (scaled) an online-time request.
    const QTimer& RefreshTimer() const { return *m_refreshTimer; }

Q_SIGNALS:
    // After the reply to a zone login has been handled.
    void loginReplied(xy::LoginOutcome outcome);

private:
    QTimer m_ownRefreshTimer;
    QTimer* m_refreshTimer;
    RunContext& m_ctx;
    StatusLog& m_log;
    ShellActions& m_shell;
    ZoneSession m_session;
    PacketDispatcher m_dispatcher;
    std::function<bool()> m_tooFrequentWaiter;
};

} // namespace xy
