/*
 * Answers the fleet's web requests and passes what a person asks of an account on to the
 * supervisor. Listen opens a plain or TLS socket whose connections are capped and binds it to Qt's
 * HTTP server, which then calls handleRequest for each request. There a request is copied into a
 * GateRequest, judged by the gate, and offered to the sign-in routes, the page and the API in turn
 * until one answers. Account views are made afresh for each answer, so no state of the accounts is
 * kept here.
 */
#include "fleet_http_server.h"

#include "fleet/account_route.h"
#include "fleet/account_view.h"
#include "fleet/capped_tcp_server.h"
#include "fleet/fleet_metrics.h"
#include "fleet/fleet_pages.h"
#include "fleet/fleet_supervisor.h"
#include "fleet/http_answer.h"
#include "fleet/page/fleet_page.h"
#include "fleet/sign_in_display_routes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

// Methods without a name of their own become "OTHER", which matches none of the GET and POST
// comparisons in handleRequest.
QByteArray MethodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

// Path and query stay percent-encoded, so an escaped slash in an account's name remains "%2F" and
// does not split the path, and the text is plain ASCII that toLatin1 cannot damage. A header that
// was not sent is empty.
GateRequest GateRequestOf(const QHttpServerRequest& request) {
    const QUrl url = request.url();
    return {MethodName(request.method()),
            url.path(QUrl::FullyEncoded).toLatin1(),
            url.query(QUrl::FullyEncoded).toLatin1(),
            request.value("Cookie"),
            request.value("Authorization"),
            request.value("Origin"),
            request.value("Host"),
            request.remoteAddress().toString()};
}

enum class Action { Start, Stop, PlanStart, PlanStop, Restart, Quit };

// The match is exact and minds case: "plan-start" is found, "Plan-Start" gives nullopt, which
// handleRequest answers with 404.
std::optional<Action> ActionNamed(const QString& name) {
    static const QList<QPair<QString, Action>> kActions = {
        {u"start"_s, Action::Start},          {u"stop"_s, Action::Stop},
        {u"plan-start"_s, Action::PlanStart}, {u"plan-stop"_s, Action::PlanStop},
        {u"restart"_s, Action::Restart},      {u"quit"_s, Action::Quit}};
    for (const auto& [text, action] : kActions) {
        if (text == name)
            return action;
    }
    return std::nullopt;
}

// What a person asked of an account: the fleet's own for its client, the rest over its channel
// (the outcome shows in the account's state at the next look).
void Act(FleetSupervisor& supervisor, const QString& folder, Action action) {
    // The outer lambda may capture by reference because it runs only within Act. The callback
    // holds its own copy of folder, so it stays valid if it is called after Act has returned; what
    // points to a string literal, which lives as long as the program.
    const auto send = [&](control::RequestKind kind, const char* what) {
        supervisor.Send(folder, kind, [folder, what](bool ok, const QString& reason) {
            if (!ok)
                std::fprintf(stderr, "%s\n",
                             qUtf8Printable(u"%1：%2 未成功：%3"_s.arg(
                                 QFileInfo(folder).fileName(), QString::fromUtf8(what), reason)));
        });
    };
    switch (action) {
    case Action::Start:
        send(control::RequestKind::Start, "开始");
        break;
    case Action::Stop:
        send(control::RequestKind::Stop, "停止");
        break;
    case Action::PlanStart:
        send(control::RequestKind::PlanStart, "开始计划");
        break;
    case Action::PlanStop:
        send(control::RequestKind::PlanStop, "停止计划");
        break;
    case Action::Restart:
        supervisor.Restart(folder);
        break;
    case Action::Quit:
        supervisor.End(folder);
        break;
    }
}

} // namespace

// The gate is declared ahead of m_page and so exists when the page gets its address; keep that
// order. tls reaches only the gate, while Listen goes by its certFile, so the caller has to make
// the two agree, as FleetMain does by taking both from --tls-cert.
FleetHttpServer::FleetHttpServer(FleetSupervisor* supervisor, const QByteArray& token, bool tls,
                                 QObject* parent)
    : QAbstractHttpServer(parent), m_supervisor(supervisor), m_gate(token, tls),
      m_signIn(new SignInDisplayRoutes(supervisor, this)),
      m_page(new FleetPage(this, supervisor, &m_gate)) {}

// A non-empty certFile chooses TLS. The files are read and checked before any socket is made, so
// those failures leave nothing to undo. m_limits is copied into the new server, and a later
// SetLimits does not reach it.
bool FleetHttpServer::Listen(const QHostAddress& address, quint16 port, const QString& certFile,
                             const QString& keyFile, QString* why) {
    QTcpServer* server = nullptr;
    if (!certFile.isEmpty()) {
        QFile cert(certFile);
        QFile key(keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            *why = u"无法读取 TLS 证书或私钥"_s;
            return false;
        }
        const QSslCertificate certificate(&cert, QSsl::Pem);
        // Read into memory once because the key may be tried twice, and at most 64 KiB of it.
        // QSslKey has to be told the algorithm, so RSA is tried first and an elliptic curve key
        // second.
        const QByteArray keyBytes = key.read(kLargestRequest);
        QSslKey privateKey(keyBytes, QSsl::Rsa, QSsl::Pem);
        if (privateKey.isNull())
            privateKey = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
        if (certificate.isNull() || privateKey.isNull()) {
            *why = u"TLS 证书或私钥不是有效的 PEM"_s;
            return false;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(privateKey);
        auto* tls = new CappedServer<QSslServer>(m_limits, this);
        tls->setSslConfiguration(configuration);
        server = tls;
    } else {
        server = new CappedServer<QTcpServer>(m_limits, this);
    }
    if (!server->listen(address, port)) {
        *why = u"无法在 %1:%2 上提供网页：%3"_s.arg(address.toString())
                   .arg(port)
                   .arg(server->errorString());
        // The server is already a child of this object and would otherwise stay until that goes.
        // Its errorString has to be read before this.
        delete server;
        return false;
    }
    // Asked of the socket, not copied from port: for port 0 the system has chosen one by now.
    m_port = server->serverPort();
    // Qt binds only a server that is already listening, so this comes after listen. From here it
    // takes connections through nextPendingConnection, where CappedServer applies the limits.
    bind(server);
    return true;
}

// Each way through answers the request or hands it to a helper that took it, and returns true, so
// Qt does not go on to missingHandler. The order matters: what stands above Check has to deal with
// the gate itself.
bool FleetHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    const GateRequest gated = GateRequestOf(request);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray& path = gated.path;

    // Comes before Check, and is therefore given the gate and the time.
    if (m_signIn->Upgrade(gated, request, socket, m_gate, now, responder))
        return true;
    // Must stand before Check, since someone logging in has no cookie yet. The form's value is
    // fully decoded: "token=a%2Bb" hands "a+b" to the gate.
    if (path == "/login" && gated.method == "POST") {
        const QUrlQuery form(QString::fromUtf8(request.body()));
        const GateVerdict verdict =
            m_gate.Login(gated, form.queryItemValue(u"token"_s, QUrl::FullyDecoded).toUtf8(), now);
        Answer(responder, verdict.status, "text/plain; charset=utf-8", verdict.body,
               verdict.headers);
        return true;
    }
    const GateVerdict verdict = m_gate.Check(gated, now);
    if (verdict.kind == GateVerdict::Kind::Refuse) {
        // A browser that has no token yet is shown the form to give it; nothing else.
        if (verdict.status == 401 && path == "/" && gated.method == "GET")
            Answer(responder, 401, "text/html; charset=utf-8", LoginPage());
        else
            Answer(responder, verdict.status, "text/plain; charset=utf-8", verdict.body);
        return true;
    }
    // The gate's status and headers are the whole answer here; the request goes no further to the
    // routes.
    if (verdict.kind == GateVerdict::Kind::Trade) {
        Answer(responder, verdict.status, {}, {}, verdict.headers);
        return true;
    }

    if (m_signIn->Serve(gated, responder))
        return true;
    if (m_page->Handle(request, socket, gated, responder))
        return true;
    if (gated.method == "GET" && path == "/api/accounts") {
        AnswerJson(responder, 200,
                   AccountsJson(ViewAccounts(*m_supervisor, QDateTime::currentDateTime())));
        return true;
    }
    if (gated.method == "GET" && path == "/metrics") {
        Answer(responder, 200, "text/plain; version=0.0.4; charset=utf-8",
               MetricsText(ViewAccounts(*m_supervisor, QDateTime::currentDateTime())));
        return true;
    }
    // The method is checked before the names, so a GET gets 405 even for an unknown account. An
    // unknown account and an unknown action share one 404.
    if (const std::optional<AccountRoute> route = AccountRouteOf(path)) {
        if (gated.method != "POST") {
            Answer(responder, 405, "text/plain; charset=utf-8", "只接受 POST");
            return true;
        }
        // Only a folder the fleet runs, by its exact name: a path's tricks name none of them.
        const AccountFolder* folder = m_supervisor->Folders()->Named(route->name);
        const std::optional<Action> action = ActionNamed(QString::fromLatin1(route->action));
        if (!folder || !action) {
            AnswerJson(responder, 404,
                       QJsonObject{{u"ok"_s, false}, {u"error"_s, u"没有这个账号或操作"_s}});
            return true;
        }
        Act(*m_supervisor, folder->path, *action);
        // 202, not 200: the command has been handed on, but whether the client carried it out is
        // not known yet.
        AnswerJson(responder, 202, QJsonObject{{u"ok"_s, true}});
        return true;
    }
    // A known path with the wrong method also ends here when nothing above took it: POST /metrics
    // gets 404, not 405.
    Answer(responder, 404, "text/plain; charset=utf-8", "没有这个页面");
    return true;
}

// The base class demands this handler for requests that handleRequest turns down with false.
void FleetHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    Answer(responder, 404, "text/plain; charset=utf-8", "没有这个页面");
}

} // namespace xy::fleet
