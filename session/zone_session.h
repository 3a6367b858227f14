#pragma once

// The zone server session: opens the TCP connection through the operator's gateway, logs in and
// reports a lost connection. The socket belongs to the main window and lives on the window thread.

#include "net/packet_sender.h"
#include "net/session_values.h"
#include "net/zone_connection.h"
#include "shell_actions.h"
#include "status_log.h"

#include <QObject>
#include <QPointer>

class QTcpSocket;

namespace xy {

class ZoneSession : public QObject {
    Q_OBJECT
public:
    // Hands the socket to the sender and listens for its closed event. Everything given must
    // outlive the session.
    ZoneSession(QTcpSocket* socket, PacketSender& sender, const SessionValues& session,
                StatusLog& log, ShellActions& shell, ZoneSettings settings,
                QObject* parent = nullptr);

    // Connects to the zone that the text names (replacing an open connection), then sends the
    // gateway preface and the login packet, each after a pause of 100 ms in which events go on.
    // When the server cannot be reached the player is told and the program ends; returns whether
    // the login packet was sent.
    bool ConnectZone(const Text& zoneConnectionText);
    // The same, but a server that cannot be reached only makes it return false (a reconnection
    // tries again later).
    bool TryConnectZone(const Text& zoneConnectionText);

    // Handler of the socket's closed event: one log line, then connectionLost().
    void OnZoneDisconnected();

    const ZoneSettings& Settings() const { return m_settings; }

Q_SIGNALS:
    // The connection was lost (not closed by the client itself to make a new one).
    void connectionLost();

private:
    bool OpenConnection(const Text& host);

    QPointer<QTcpSocket> m_socket;
    PacketSender& m_sender;
    const SessionValues& m_session;
    StatusLog& m_log;
    ShellActions& m_shell;
    ZoneSettings m_settings;
    // Set while the client itself drops the old connection to make a new one: that is no loss.
    bool m_closingLocally = false;
};

} // namespace xy
