#pragma once

// Signing in from the page: the fleet's routes for the sign-in displays.
//   GET  /api/capabilities                  {"sign_in_display": true|false}
//   POST /api/accounts/NAME/sign-in-display  opens the account's display (it must need a sign-in)
//   GET  /api/accounts/NAME/sign-in-display  {"open": …, "outcome": …}
//   GET  /sign-in/NAME                       the page with the viewer
//   GET  /sign-in-page.js, /sign-in-page.css, /novnc/…   the page's files, built into the fleet
//   WebSocket /ws/vnc/NAME                   the display's VNC bytes, both ways
// A WebSocket is opened only with the fleet's token and the page's own Origin, as a change is,
// and only for an account whose display is open; it runs over the fleet's own connection, so
// the VNC server has no port that anything else could reach.

#include "fleet/request_gate.h"
#include "fleet/sign_in_displays.h"

#include <QObject>

#include <memory>

class QAbstractHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class QWebSocket;

namespace xy::fleet {

class FleetSupervisor;

class SignInDisplayRoutes : public QObject {
    Q_OBJECT
public:
    SignInDisplayRoutes(FleetSupervisor* supervisor, QAbstractHttpServer* server);

    SignInDisplays* Displays() { return &m_displays; }

    // Once the gate has let the request through: true when it was one of these routes.
    bool Serve(const GateRequest& gated, QHttpServerResponder& responder);
    // Before the gate, for a request to open a WebSocket: true when it was one of these (then
    // answered with a refusal, or left to become the WebSocket).
    bool Upgrade(const GateRequest& gated, const QHttpServerRequest& request, QTcpSocket* socket,
                 RequestGate& gate, qint64 nowMs, QHttpServerResponder& responder);

private:
    void OnWebSocket(std::unique_ptr<QWebSocket> browser);
    // The account of that folder name when the fleet runs it; empty otherwise.
    QString Known(const QByteArray& encodedName) const;
    bool NeedsSignIn(const QString& name) const;

    FleetSupervisor* m_supervisor;
    QAbstractHttpServer* m_server;
    SignInDisplays m_displays;
};

} // namespace xy::fleet
