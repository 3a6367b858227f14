#pragma once

// The zone server session: opens the TCP connection through the operator's gateway, logs in and
// reports a lost connection. The socket lives on the zone link's network thread; the session's
// steps (the connection, its two pauses, the lost connection's log line) run on the window thread.

#include "net/packet_sender.h"
#include "net/session_values.h"
#include "net/zone_connection.h"
#include "net/zone_link.h"
#include "shell_actions.h"
#include "status_log.h"

#include <QObject>

namespace xy {

class ZoneSession : public QObject {
    Q_OBJECT
public:
    // Listens for the link's lost connection. Everything given must outlive the session.
    ZoneSession(ZoneLink& link, PacketSender& sender, const SessionValues& session, StatusLog& log,
                ShellActions& shell, ZoneSettings settings, QObject* parent = nullptr);

    // Connects to the zone that the text names (replacing an open connection), then sends the
    // gateway preface and the login packet, each after a pause of 100 ms in which events go on.
    // When the server cannot be reached the player is told and the program ends; returns whether
    // the login packet was sent.
    bool ConnectZone(const Text& zoneConnectionText);
    // The same, but a server that cannot be reached only makes it return false (a reconnection
    // tries again later).
    bool TryConnectZone(const Text& zoneConnectionText);

    // Handler of the link's lost connection: one log line, then connectionLost().
    void OnZoneDisconnected();

    const ZoneSettings& Settings() const { return m_settings; }
    // "与服务器连接失败", with the address that was tried and the setting that names it.
    QString ConnectFailedMessage(const Text& zoneConnectionText) const;

Q_SIGNALS:
    // The connection was lost (not closed by the client itself to make a new one).
    void connectionLost();

private:
    bool OpenConnection(const Text& host);

    ZoneLink& m_link;
    PacketSender& m_sender;
    const SessionValues& m_session;
    StatusLog& m_log;
    ShellActions& m_shell;
    ZoneSettings m_settings;
};

} // namespace xy
