#include "capped_tcp_server.h"

#include <QTimer>

namespace xy::fleet {

bool CapConnection(QTcpSocket* socket, const ConnectionLimits& limits,
                   const std::shared_ptr<int>& open) {
    if (*open >= limits.most) {
        socket->abort();
        socket->deleteLater();
        return false;
    }
    ++*open;
    // A child, not a handler of destroyed: a connection that becomes a WebSocket has its
    // handlers taken away, and must still give its place back when it goes.
    auto* place = new QObject(socket);
    QObject::connect(place, &QObject::destroyed, [open] { --*open; });

    auto* idle = new QTimer(socket);
    idle->setObjectName(QStringLiteral("xy-idle-limit"));
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start(limits.idleMs);

    // Started by a request's first byte, stopped by its answer; never put off by more bytes.
    auto slow = new QTimer(socket);
    slow->setObjectName(QStringLiteral("xy-request-limit"));
    slow->setSingleShot(true);
    slow->setInterval(limits.requestMs);
    QObject::connect(slow, &QTimer::timeout, socket, [socket] { socket->abort(); });

    auto received = std::make_shared<qint64>(0);
    auto refused = std::make_shared<bool>(false);
    const qint64 largest = limits.largestRequest;
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [socket, idle, slow, largest, received, refused] {
                         idle->start();
                         if (*refused) {
                             socket->readAll();
                             return;
                         }
                         if (*received == 0 && socket->bytesAvailable() > 0)
                             slow->start();
                         *received += socket->bytesAvailable();
                         if (*received <= largest)
                             return;
                         *refused = true;
                         socket->readAll();
                         socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\n"
                                       "Connection: close\r\n\r\n");
                         socket->disconnectFromHost();
                     });
    // Every answer begins a new request: what was received before it counts no more.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [idle, slow, received, refused] {
        idle->start();
        if (!*refused) {
            *received = 0;
            slow->stop();
        }
    });
    return true;
}

void LiftIdleLimit(QTcpSocket* socket) {
    for (const QString& limit :
         {QStringLiteral("xy-idle-limit"), QStringLiteral("xy-request-limit")})
        delete socket->findChild<QTimer*>(limit, Qt::FindDirectChildrenOnly);
}

} // namespace xy::fleet
