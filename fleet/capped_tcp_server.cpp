#include "capped_tcp_server.h"

#include <memory>

namespace xy::fleet {

void CapConnection(QTcpSocket* socket, qint64 largest) {
    auto received = std::make_shared<qint64>(0);
    auto refused = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, largest, received, refused] {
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
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [received, refused] {
        if (!*refused)
            *received = 0;
    });
}

} // namespace xy::fleet
