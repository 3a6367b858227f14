#pragma once

// The one way in for the fleet's WebSockets. Qt's HTTP server turns every upgrade request into a
// WebSocket after the request has been handled, whatever it was answered; so a route lets one in
// only by admitting its connection while it handles the opening request (after the gate), and
// the door hands each new WebSocket to the route it was admitted for. Any other is closed
// before a word is sent.
//
//   WebSocketDoor* door = WebSocketDoor::Of(server);
//   door->Route("/ws/accounts", [](std::unique_ptr<QWebSocket> socket) { … });
//   in handleRequest, once the request may open it: door->Admit(socket, path);

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractHttpServer;
class QTcpSocket;
class QWebSocket;

namespace xy::fleet {

class WebSocketDoor : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(std::unique_ptr<QWebSocket>)>;
    // Openings admitted but never opened are forgotten past this many.
    static constexpr int kMostWaiting = 256;

    // The server's door, made at the first call.
    static WebSocketDoor* Of(QAbstractHttpServer* server);

    // WebSockets whose path is exactly this (or, for a path that ends with "/", begins with it)
    // go to the receiver.
    void Route(const QByteArray& path, Receiver receiver);
    // The connection's upgrade to path may go ahead.
    void Admit(const QTcpSocket* socket, const QByteArray& path);

private:
    explicit WebSocketDoor(QAbstractHttpServer* server);
    void OnNewConnection();

    QAbstractHttpServer* m_server;
    QHash<QString, QByteArray> m_admitted; // the connection's peer → the path it may open
    std::vector<std::pair<QByteArray, Receiver>> m_routes;
};

} // namespace xy::fleet
