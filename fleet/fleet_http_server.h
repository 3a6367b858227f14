#pragma once

// The fleet's HTTP server (Qt HttpServer): every request passes the RequestGate first; then
//   GET  /                     the page (fleet/page/; without the token the login form)
//   POST /login                the login form's token, traded for the cookie
//   GET  /api/accounts         every account (AccountJson)
//   POST /api/accounts/NAME/ACTION   start, stop, plan-start, plan-stop, restart, quit
//   GET  /metrics              Prometheus' text format
//   and signing in from the page (sign_in_display_routes.h)
// A request larger than kLargestRequest (head and body) is answered 413 and its connection
// closed as soon as it grows past that, before it is read whole; a connection idle for 30 s is
// closed, and so is any past 256 open at once (capped_tcp_server.h). Nothing secret is ever in an
// answer (the token is only ever set as the HttpOnly cookie).

#include "fleet/capped_tcp_server.h"
#include "fleet/request_gate.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QString>

namespace xy::fleet {

class FleetSupervisor;
class FleetPage;
class SignInDisplayRoutes;

class FleetHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr qint64 kLargestRequest = ConnectionLimits{}.largestRequest;

    FleetHttpServer(FleetSupervisor* supervisor, const QByteArray& token, bool tls,
                    QObject* parent = nullptr);

    // Listens on the address (port 0: any free one); with a certificate and its key (PEM files),
    // over TLS only. False with the reason.
    bool Listen(const QHostAddress& address, quint16 port, const QString& certFile,
                const QString& keyFile, QString* why);
    quint16 Port() const { return m_port; }
    // Before Listen; tests narrow them.
    void SetLimits(const ConnectionLimits& limits) { m_limits = limits; }
    SignInDisplayRoutes* SignIn() const { return m_signIn; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    FleetSupervisor* m_supervisor;
    RequestGate m_gate;
    quint16 m_port = 0;
    ConnectionLimits m_limits;
    SignInDisplayRoutes* m_signIn;
    FleetPage* m_page; // the page and its own routes (fleet/page/)
};

} // namespace xy::fleet
