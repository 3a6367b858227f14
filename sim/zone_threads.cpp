/*
 * Spreads accepted sockets over a fixed set of threads, each running a Worker that owns its
 * connections. The listener offers a descriptor to the adopt callback, ZoneThreads::Adopt posts it
 * to the next worker, and that worker builds the socket and connection on its own thread. A
 * worker's map of connections is touched only on that thread, so it needs no lock.
 */
#include "sim/zone_threads.h"

#include <QMap>
#include <QTcpSocket>
#include <QThread>

namespace xy::sim::detail {

void ZoneListener::incomingConnection(qintptr socketDescriptor) {
    if (m_adopt && m_adopt(socketDescriptor))
        return;
    QTcpServer::incomingConnection(socketDescriptor);
}

// The connections of one thread; lives on that thread.
class ZoneThreads::Worker : public QObject {
public:
    Worker(std::function<ZoneContext()> makeContext, std::function<void(int)> closed)
        : m_makeContext(std::move(makeContext)), m_closed(std::move(closed)) {}

    void Adopt(int id, qintptr socketDescriptor) {
        // The socket is created here rather than by the caller because a QTcpSocket must be used
        // on the thread it belongs to.
        auto* socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
        auto* connection = new ZoneConnection(id, socket, m_makeContext(), this);
        m_connections.insert(id, connection);
        // The handler runs during the connection's own signal, so deletion waits for the event
        // loop. take returns null if AbortAll has already emptied the map.
        connect(connection, &ZoneConnection::Closed, this, [this](int closed) {
            m_closed(closed);
            if (ZoneConnection* gone = m_connections.take(closed))
                gone->deleteLater();
        });
    }

    void AbortAll() {
        // The map is emptied before the loop, so a Closed signal sent during Abort finds no entry
        // and cannot schedule a second deletion.
        const auto connections = m_connections;
        m_connections.clear();
        for (ZoneConnection* connection : connections) {
            connection->Abort();
            delete connection;
        }
    }

private:
    std::function<ZoneContext()> m_makeContext;
    std::function<void(int)> m_closed;
    QMap<int, ZoneConnection*> m_connections;
};

ZoneThreads::ZoneThreads(int count, std::function<ZoneContext()> makeContext,
                         std::function<void(int)> closed) {
    for (int i = 0; i < count; ++i) {
        Lane lane;
        lane.thread = new QThread;
        lane.thread->setObjectName(QStringLiteral("zone %1").arg(i + 1));
        lane.worker = new Worker(makeContext, closed);
        // The worker has no parent, which moveToThread requires.
        lane.worker->moveToThread(lane.thread);
        lane.thread->start();
        m_lanes.push_back(lane);
    }
}

ZoneThreads::~ZoneThreads() {
    for (Lane& lane : m_lanes) {
        Worker* worker = lane.worker;
        // Blocks until the worker has deleted its connections and itself on its own thread, while
        // that event loop still runs. Destroying ZoneThreads from one of these threads would
        // therefore deadlock.
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                worker->AbortAll();
                delete worker;
            },
            Qt::BlockingQueuedConnection);
        lane.thread->quit();
        lane.thread->wait();
        delete lane.thread;
    }
}

void ZoneThreads::Adopt(int id, qintptr socketDescriptor) {
    // Three lanes are used in the order 0, 1, 2, 0. At least one lane must exist, and m_next is
    // unguarded, so calls must come from one thread.
    Worker* worker = m_lanes[m_next++ % m_lanes.size()].worker;
    QMetaObject::invokeMethod(
        worker, [worker, id, socketDescriptor] { worker->Adopt(id, socketDescriptor); },
        Qt::QueuedConnection);
}

} // namespace xy::sim::detail
