/*
 * Answers the sign-in requests of the fleet's HTTP server and hands browsers' WebSockets to the
 * displays. Serve works on requests that the gate has passed: it matches the path, looks up the
 * account named in it and sends a built-in file or asks m_displays. Upgrade runs before the gate,
 * so it calls the gate itself and then admits the connection at the server's door; the door later
 * calls OnWebSocket, which starts the relay. Both return false with nothing written when a path is
 * not theirs, so the caller can go on.
 */
#include "sign_in_display_routes.h"

#include "accounts/accounts_model.h"
#include "fleet/capped_tcp_server.h"
#include "fleet/fleet_supervisor.h"
#include "fleet/web_socket_door.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

using Status = QHttpServerResponder::StatusCode;

// The viewer draws on a canvas and sets its cursor from a data: address; nothing else is let in
// beyond the fleet's own files and its own WebSocket.
constexpr char kPagePolicy[] = "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                               "form-action 'self'";

// Writes one whole answer. The responder sends the pieces as they come, so the order must stay
// status line, headers, body. Content-Length counts bytes, so the body has to be encoded already.
void Reply(QHttpServerResponder& responder, int status, const QByteArray& type,
           const QByteArray& body) {
    responder.writeStatusLine(static_cast<Status>(status));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    // As every page of the fleet's: a browser that sends no referrer sends "Origin: null".
    responder.writeHeader("Referrer-Policy", "same-origin");
    responder.writeHeader("Content-Security-Policy", kPagePolicy);
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

void ReplyJson(QHttpServerResponder& responder, int status, const QJsonObject& object) {
    Reply(responder, status, "application/json; charset=utf-8",
          QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ReplyText(QHttpServerResponder& responder, int status, const QString& text) {
    Reply(responder, status, "text/plain; charset=utf-8", text.toUtf8());
}

// The suffix alone decides. It matters because Reply also sends nosniff, with which a browser
// refuses a script or style sheet labelled as plain text.
QByteArray TypeOf(const QString& file) {
    if (file.endsWith(u".js"_s))
        return "text/javascript; charset=utf-8";
    if (file.endsWith(u".css"_s))
        return "text/css; charset=utf-8";
    if (file.endsWith(u".html"_s))
        return "text/html; charset=utf-8";
    if (file.endsWith(u".png"_s))
        return "image/png";
    return "text/plain; charset=utf-8";
}

// False means that nothing was written and the caller still owes an answer: Serve passes it on for
// the page's script and style, and sends a 404 for /novnc/ files.
bool ReplyFile(QHttpServerResponder& responder, const QString& resource) {
    QFile file(resource);
    if (resource.contains(u".."_s) || !file.open(QIODevice::ReadOnly))
        return false;
    Reply(responder, 200, TypeOf(resource), file.readAll());
    return true;
}

QByteArray HtmlEscaped(const QString& text) {
    // toHtmlEscaped leaves the apostrophe alone, so it is replaced too, for attributes in single
    // quotes. It comes second, or the & of &#39; would itself be escaped.
    return text.toHtmlEscaped().replace(u"'"_s, u"&#39;"_s).toUtf8();
}

} // namespace

SignInDisplayRoutes::SignInDisplayRoutes(FleetSupervisor* supervisor, QAbstractHttpServer* server)
    : QObject(server), m_supervisor(supervisor), m_server(server),
      m_displays(FindSignInDisplaySetup(QCoreApplication::applicationDirPath())) {
    // The trailing slash makes this a prefix route, so one receiver serves the paths of all
    // accounts.
    WebSocketDoor::Of(server)->Route("/ws/vnc/", [this](std::unique_ptr<QWebSocket> browser) {
        OnWebSocket(std::move(browser));
    });
}

// Callers split the path at its slashes before the name is decoded here, so an encoded %2F adds no
// part; it only gives a name with a slash in it, which must still match a folder.
QString SignInDisplayRoutes::Known(const QByteArray& encodedName) const {
    // Only a folder the fleet runs, by its exact name: a path's tricks name none of them.
    const QString name = QUrl::fromPercentEncoding(encodedName);
    return m_supervisor->Folders()->Named(name) ? name : QString();
}

bool SignInDisplayRoutes::NeedsSignIn(const QString& name) const {
    // What the client itself tells: it waits for a new sign-in file in its folder.
    const AccountFolder* folder = m_supervisor->Folders()->Named(name);
    const accounts::AccountsModel* model = m_supervisor->Model();
    // A null folder ends the loop before its first pass. The first row with the folder's path
    // decides, and a client that has not answered counts as not needing a sign-in.
    for (int i = 0; folder && i < model->rowCount(); ++i) {
        const accounts::AccountRow row = model->Row(i);
        if (row.folder == folder->path)
            return row.reach == accounts::AccountRow::Reach::Answered &&
                   row.status.phase == u"sign-in-needed"_s;
    }
    return false;
}

bool SignInDisplayRoutes::Serve(const GateRequest& gated, QHttpServerResponder& responder) {
    const QByteArray& path = gated.path;
    const bool get = gated.method == "GET";
    if (get && path == "/api/capabilities") {
        ReplyJson(responder, 200, {{u"sign_in_display"_s, m_displays.Available()}});
        return true;
    }
    if (get && path == "/sign-in-page.js")
        return ReplyFile(responder, u":/sign_in_page/sign_in.js"_s);
    if (get && path == "/sign-in-page.css")
        return ReplyFile(responder, u":/sign_in_page/sign_in.css"_s);
    if (get && path.startsWith("/novnc/")) {
        // The path after a colon is the resource's name: /novnc/core/rfb.js is read from
        // :/novnc/core/rfb.js.
        if (!ReplyFile(responder, u":"_s + QString::fromLatin1(path)))
            ReplyText(responder, 404, u"没有这个文件"_s);
        return true;
    }
    // The leading slash gives an empty first part, so /sign-in/NAME has 3 parts with the name at
    // index 2, and /api/accounts/NAME/sign-in-display has 5 with the name at index 3.
    const QList<QByteArray> parts = path.split('/');
    if (get && parts.size() == 3 && parts[1] == "sign-in") {
        const QString name = Known(parts[2]);
        QFile page(u":/sign_in_page/sign_in.html"_s);
        if (name.isEmpty() || !page.open(QIODevice::ReadOnly)) {
            ReplyText(responder, 404, u"没有这个账号"_s);
            return true;
        }
        Reply(responder, 200, "text/html; charset=utf-8",
              page.readAll().replace("ACCOUNT_NAME", HtmlEscaped(name)));
        return true;
    }
    if (parts.size() != 5 || parts[1] != "api" || parts[2] != "accounts" ||
        parts[4] != "sign-in-display")
        return false;
    const QString name = Known(parts[3]);
    if (name.isEmpty()) {
        ReplyJson(responder, 404, {{u"ok"_s, false}, {u"error"_s, u"没有这个账号"_s}});
        return true;
    }
    // Built from the part as it came, still encoded, so the address also works for names with
    // spaces or Chinese characters.
    const QString page = u"/sign-in/"_s + QString::fromLatin1(parts[3]);
    if (get) {
        ReplyJson(responder, 200,
                  {{u"open"_s, m_displays.IsOpen(name)},
                   {u"outcome"_s, m_displays.LastOutcome(name)},
                   {u"page"_s, page}});
        return true;
    }
    if (gated.method != "POST") {
        ReplyText(responder, 405, u"只接受 GET 和 POST"_s);
        return true;
    }
    // An open display passes even when the client no longer asks for a sign-in, so a repeated POST
    // gets the page's address again and not a 409.
    if (!m_displays.IsOpen(name) && !NeedsSignIn(name)) {
        ReplyJson(responder, 409, {{u"ok"_s, false}, {u"error"_s, u"这个账号现在不需要登录"_s}});
        return true;
    }
    QString why;
    // Known found this name above, so the folder is not null where it is dereferenced below.
    const AccountFolder* folder = m_supervisor->Folders()->Named(name);
    switch (m_displays.Open(name, *folder, &why)) {
    case SignInDisplays::Opened::Started:
        // 202 and not 200, because only the X server has been started by now; the other pieces
        // follow later.
        ReplyJson(responder, 202, {{u"ok"_s, true}, {u"page"_s, page}});
        break;
    case SignInDisplays::Opened::AlreadyOpen:
        ReplyJson(responder, 200, {{u"ok"_s, true}, {u"page"_s, page}});
        break;
    case SignInDisplays::Opened::Unavailable:
        ReplyJson(responder, 503, {{u"ok"_s, false}, {u"error"_s, why}});
        break;
    case SignInDisplays::Opened::Failed:
        ReplyJson(responder, 500, {{u"ok"_s, false}, {u"error"_s, why}});
        break;
    }
    return true;
}

bool SignInDisplayRoutes::Upgrade(const GateRequest& gated, const QHttpServerRequest& request,
                                  QTcpSocket* socket, RequestGate& gate, qint64 nowMs,
                                  QHttpServerResponder& responder) {
    if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0 ||
        !gated.path.startsWith("/ws/vnc/"))
        return false;
    // Opening a WebSocket is checked as a change is: the token, and the page's own Origin (a
    // browser always sends one), so that no other site can open it with the cookie.
    GateRequest asChange = gated;
    asChange.method = "POST";
    const GateVerdict verdict = gate.Check(asChange, nowMs);
    if (verdict.kind != GateVerdict::Kind::Pass) {
        // A Trade verdict does not open a WebSocket, so it becomes a 400; other refusals keep the
        // gate's own status.
        ReplyText(responder, verdict.kind == GateVerdict::Kind::Trade ? 400 : verdict.status,
                  QString::fromUtf8(verdict.body));
        return true;
    }
    const QList<QByteArray> parts = gated.path.split('/');
    // /ws/vnc/NAME has 4 parts. One more slash makes 5 and leaves the name empty, though the
    // door's prefix route would match such a path.
    const QString name = parts.size() == 4 ? Known(parts[3]) : QString();
    if (name.isEmpty() || !m_displays.IsOpen(name)) {
        ReplyText(responder, 404, u"这个账号没有打开的登录窗口"_s);
        return true;
    }
    // The path is admitted still encoded, because the door compares it with the new WebSocket's
    // encoded path. Without this call the door aborts the connection.
    WebSocketDoor::Of(m_server)->Admit(socket, gated.path);
    LiftIdleLimit(socket);
    return true;
}

void SignInDisplayRoutes::OnWebSocket(std::unique_ptr<QWebSocket> browser) {
    // Admitted for exactly this path, so it names an account the fleet runs.
    const QString name =
        QUrl::fromPercentEncoding(browser->requestUrl().path(QUrl::FullyEncoded).mid(8).toLatin1());
    m_displays.Relay(name, std::move(browser));
}

} // namespace xy::fleet
