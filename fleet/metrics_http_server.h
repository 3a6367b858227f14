#pragma once

// The fleet's second listener (--metrics-listen), for Prometheus: GET /metrics and nothing else.
// On a loopback address it needs no token (only this machine's users reach it, and /metrics holds
// nothing secret); on any other address the scraper still shows the fleet's token as
// "Authorization: Bearer TOKEN", with the same limit on wrong ones as the main listener. The main
// listener keeps /metrics behind the token whatever this one does.

#include "fleet/fleet_http_server.h"
#include "fleet/request_gate.h"

#include <memory>

namespace xy::fleet {

struct FleetCommandLine;

class MetricsHttpServer : public FleetHttpServer {
    Q_OBJECT
public:
    MetricsHttpServer(FleetSupervisor* supervisor, const QByteArray& token, bool tls,
                      bool needsToken, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    FleetSupervisor* m_supervisor;
    RequestGate m_gate;
    bool m_needsToken;
};

// The listener the command line asks for, listening; none when it asks for none. False with the
// reason when it cannot listen.
bool StartMetricsListener(const FleetCommandLine& line, FleetSupervisor* supervisor,
                          const QByteArray& token, std::unique_ptr<MetricsHttpServer>* server,
                          QString* why);

} // namespace xy::fleet
