#pragma once

// A listening socket whose connections are kept within bounds: the server reads a request whole
// before it hands it on, so one that grows past the cap is answered 413 and closed as soon as it
// does, its bytes read away unkept (the cap counts every byte of a connection received since its
// last answer); a connection that neither sends nor receives a byte for idleMs is closed; one
// whose request has not come whole and been answered within requestMs of its first byte is
// closed too, so that a client sending a byte now and then cannot hold it open; and past `most`
// open connections a newcomer is closed at once.

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace xy::fleet {

struct ConnectionLimits {
    qint64 largestRequest = 64 * 1024;
    int idleMs = 30'000;
    int requestMs = 30'000;
    int most = 256;
};

// Watches a connection from before the server reads it (its handlers are connected first).
// open counts the connections open now; false when the connection was refused.
bool CapConnection(QTcpSocket* socket, const ConnectionLimits& limits,
                   const std::shared_ptr<int>& open);
// A connection that has become a WebSocket keeps its place among the open ones but is no
// longer closed for a pause of idleMs nor for a request not answered within requestMs (its own
// end decides).
void LiftIdleLimit(QTcpSocket* socket);

template <typename Server> class CappedServer : public Server {
public:
    CappedServer(ConnectionLimits limits, QObject* parent)
        : Server(parent), m_limits(limits), m_open(std::make_shared<int>(0)) {
        // A burst of connections is taken on and the excess closed at once, rather than left
        // half open in the system's queue (Qt's default holds 50).
        this->setListenBacklogSize(1024);
    }

    QTcpSocket* nextPendingConnection() override {
        while (QTcpSocket* socket = Server::nextPendingConnection()) {
            if (CapConnection(socket, m_limits, m_open))
                return socket;
        }
        return nullptr;
    }

private:
    ConnectionLimits m_limits;
    std::shared_ptr<int> m_open;
};

} // namespace xy::fleet
