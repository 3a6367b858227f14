#pragma once

// A listening socket whose connections may not send more than a cap: the server reads a request
// whole before it hands it on, so one that grows past the cap is answered 413 and closed as soon
// as it does, its bytes read away unkept. The cap counts every byte of a connection that has
// not been answered yet.

#include <QTcpServer>
#include <QTcpSocket>

namespace xy::fleet {

// Watches a connection from before the server reads it (its handler is connected first).
void CapConnection(QTcpSocket* socket, qint64 largest);

template <typename Server> class CappedServer : public Server {
public:
    CappedServer(qint64 largest, QObject* parent) : Server(parent), m_largest(largest) {}

    QTcpSocket* nextPendingConnection() override {
        QTcpSocket* socket = Server::nextPendingConnection();
        if (socket)
            CapConnection(socket, m_largest);
        return socket;
    }

private:
    qint64 m_largest;
};

} // namespace xy::fleet
