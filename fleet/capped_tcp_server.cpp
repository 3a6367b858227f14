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

    auto received = std::make_shared<qint64>(0);
    auto refused = std::make_shared<bool>(false);
    const qint64 largest = limits.largestRequest;
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [socket, idle, largest, received, refused] {
                         idle->start();
                         if (*refused) {
                             socket->readAll();
                             return;
                         }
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
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [idle, received, refused] {
        idle->start();
        if (!*refused)
            *received = 0;
    });
    return true;
}

void LiftIdleLimit(QTcpSocket* socket) {
    delete socket->findChild<QTimer*>(QStringLiteral("xy-idle-limit"), Qt::FindDirectChildrenOnly);
}

} // namespace xy::fleet
