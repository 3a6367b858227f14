#pragma once

// The fleet's web page and what only it asks for, beside the server's own routes:
//   GET  /                               the page (compiled in, page.qrc)
//   GET  /page/FILE                      its style sheet, scripts and icon
//   GET  /api/page                       {"insecure_http": …}: served in the clear off this machine
//   GET  /api/accounts/NAME/log          the last lines of the account's status log
//   GET  /api/accounts/NAME/plan         its plan.ini: the text, the tasks, the faults
//   POST /api/accounts/NAME/plan         a new plan.ini, written only when it has no fault
//   GET  /api/accounts/NAME/exp.svg      its experience in each of the last 24 hours, drawn
//   POST /api/accounts/NAME/sign-in-file a kept sign-in (the file's bytes), as sign-in.cookies
//   WS   /ws/accounts                    every account at once, then the changed ones; the
//                                        status log of the account the page watches, live
// A NAME is only ever the exact name of a folder the fleet runs; nothing the page sends is used
// as a path.

#include "fleet/request_gate.h"

#include <QObject>

#include <memory>

class QAbstractHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

namespace xy::fleet {

class FleetSupervisor;
class AccountFeed;
class ExpByHour;

class FleetPage : public QObject {
    Q_OBJECT
public:
    // The gate is the server's own: a WebSocket passes it as every request does.
    FleetPage(QAbstractHttpServer* server, FleetSupervisor* supervisor, RequestGate* gate);
    ~FleetPage() override;

    // Answers a request that passed the gate when it is one of the page's; false otherwise. The
    // opening of the page's WebSocket is let through to Qt's WebSocket side unanswered.
    bool Handle(const QHttpServerRequest& request, QTcpSocket* socket, const GateRequest& gated,
                QHttpServerResponder& responder);

private:
    bool HandleAccount(const QHttpServerRequest& request, const GateRequest& gated,
                       QHttpServerResponder& responder);

    QAbstractHttpServer* m_server;
    FleetSupervisor* m_supervisor;
    RequestGate* m_gate;
    std::unique_ptr<ExpByHour> m_expByHour;
    AccountFeed* m_feed;
};

} // namespace xy::fleet
