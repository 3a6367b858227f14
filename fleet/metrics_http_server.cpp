/*
 * Serves the state of the fleet's accounts as Prometheus text on a listener of its own.
 * StartMetricsListener builds the server from the command line and opens it; handleRequest then
 * settles a request in a fixed order: path, method, token, and only after these are the accounts
 * looked at. The token step is skipped for a server made for a loopback address.
 */
#include "metrics_http_server.h"

#include "fleet/account_view.h"
#include "fleet/fleet_command_line.h"
#include "fleet/fleet_metrics.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace xy::fleet {

namespace {

// Shares its name with the fleet's general Answer, whose fifth argument has a default: including
// http_answer.h here would make these four-argument calls ambiguous.
void Answer(QHttpServerResponder& responder, int status, const QByteArray& type,
            const QByteArray& body) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

} // namespace

MetricsHttpServer::MetricsHttpServer(FleetSupervisor* supervisor, const QByteArray& token, bool tls,
                                     bool needsToken, QObject* parent)
    : FleetHttpServer(supervisor, token, tls, parent), m_supervisor(supervisor), m_gate(token, tls),
      m_needsToken(needsToken) {}

bool MetricsHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    constexpr QByteArrayView kText = "text/plain; charset=utf-8";
    // The query is not part of the path, so /metrics?x=1 is served while /metrics/ gets 404.
    if (request.url().path(QUrl::FullyEncoded) != QLatin1String("/metrics")) {
        Answer(responder, 404, kText.toByteArray(), "只提供 /metrics");
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        Answer(responder, 405, kText.toByteArray(), "只接受 GET");
        return true;
    }
    if (m_needsToken) {
        // Only the bearer token: a scraper has no cookie, and a token in its address would be
        // kept in its configuration and logs.
        const QByteArray authorization = request.value("Authorization");
        const GateVerdict verdict = m_gate.Check(
            {"GET", "/metrics", {}, {}, authorization, {}, {}, request.remoteAddress().toString()},
            QDateTime::currentMSecsSinceEpoch());
        // A pass without a Bearer header is still refused, with 401 in place of the verdict's
        // status; other verdicts keep their own status, and their own body unless it is empty.
        if (verdict.kind != GateVerdict::Kind::Pass || !authorization.startsWith("Bearer ")) {
            Answer(responder, verdict.kind == GateVerdict::Kind::Pass ? 401 : verdict.status,
                   kText.toByteArray(), verdict.body.isEmpty() ? "需要口令" : verdict.body);
            return true;
        }
    }
    Answer(responder, 200, "text/plain; version=0.0.4; charset=utf-8",
           MetricsText(ViewAccounts(*m_supervisor, QDateTime::currentDateTime())));
    return true;
}

bool StartMetricsListener(const FleetCommandLine& line, FleetSupervisor* supervisor,
                          const QByteArray& token, std::unique_ptr<MetricsHttpServer>* server,
                          QString* why) {
    if (!line.metricsListen)
        return true;
    const bool tls = !line.tlsCert.isEmpty();
    auto metrics = std::make_unique<MetricsHttpServer>(supervisor, token, tls,
                                                       !line.metricsAddress.isLoopback());
    // The caller's pointer is set only once listening has worked; on failure it stays as it was
    // and the new server is destroyed on return.
    if (!metrics->Listen(line.metricsAddress, line.metricsPort, line.tlsCert, line.tlsKey, why))
        return false;
    *server = std::move(metrics);
    return true;
}

} // namespace xy::fleet
