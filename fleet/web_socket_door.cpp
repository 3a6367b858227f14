/*
 * Matches each new WebSocket to an admission made while its opening request was handled. Admit
 * stores the path under the connection's peer address and port; OnNewConnection takes that entry
 * out again and passes the socket to the first matching route, or aborts it. Routes and admissions
 * belong to one door per server, which Of finds among the server's direct children.
 */
#include "web_socket_door.h"

#include <QAbstractHttpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace xy::fleet {

namespace {

QString PeerKey(const QHostAddress& address, quint16 port) {
    return address.toString() + u' ' + QString::number(port);
}

} // namespace

WebSocketDoor* WebSocketDoor::Of(QAbstractHttpServer* server) {
    if (auto* door = server->findChild<WebSocketDoor*>(QString(), Qt::FindDirectChildrenOnly))
        return door;
    return new WebSocketDoor(server);
}

WebSocketDoor::WebSocketDoor(QAbstractHttpServer* server) : QObject(server), m_server(server) {
    connect(server, &QAbstractHttpServer::newWebSocketConnection, this,
            &WebSocketDoor::OnNewConnection);
}

void WebSocketDoor::Route(const QByteArray& path, Receiver receiver) {
    m_routes.emplace_back(path, std::move(receiver));
}

void WebSocketDoor::Admit(const QTcpSocket* socket, const QByteArray& path) {
    // At 256 entries all are dropped, including those whose WebSocket is still to come; such a
    // socket is then aborted.
    if (m_admitted.size() >= kMostWaiting)
        m_admitted.clear();
    m_admitted.insert(PeerKey(socket->peerAddress(), socket->peerPort()), path);
}

void WebSocketDoor::OnNewConnection() {
    while (m_server->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_server->nextPendingWebSocketConnection();
        if (!socket)
            continue;
        // take removes the entry, so an admission is good for one WebSocket and does not pass to a
        // later connection from the same port.
        const QByteArray admitted =
            m_admitted.take(PeerKey(socket->peerAddress(), socket->peerPort()));
        const QByteArray asked = socket->requestUrl().path(QUrl::FullyEncoded).toLatin1();
        const auto route =
            std::find_if(m_routes.begin(), m_routes.end(), [&asked](const auto& known) {
                return known.first.endsWith('/') ? asked.startsWith(known.first)
                                                 : asked == known.first;
            });
        if (admitted.isEmpty() || admitted != asked || route == m_routes.end()) {
            // Its opening was refused (and answered so), or never asked here.
            socket->abort();
            socket.release()->deleteLater();
            continue;
        }
        route->second(std::move(socket));
    }
}

} // namespace xy::fleet
