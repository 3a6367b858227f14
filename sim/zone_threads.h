#pragma once

// Zone connections served on threads of their own (xingye-sim --zone-threads N): with thousands
// of clients one thread cannot read every battle message the moment it comes, and the record's
// time stamps (and the answers' timing) would measure the simulator instead of the clients.
// Each thread has its own event loop and connections; what they share (the state, the record,
// the pause figures) is locked.
//
//   ZoneListener* listener = ...;          // the zone port, on the simulator's thread
//   ZoneThreads threads(4, makeContext, onClosed);
//   listener->SetAdopt([&](qintptr socket) { threads.Adopt(nextId++, socket); return true; });

#include "sim/zone_connection.h"

#include <QTcpServer>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace xy::sim::detail {

// The zone port's listener: a new connection's socket goes to adopt when it takes it, else it
// is served as QTcpServer serves it (nextPendingConnection).
class ZoneListener : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    void SetAdopt(std::function<bool(qintptr)> adopt) { m_adopt = std::move(adopt); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    std::function<bool(qintptr)> m_adopt;
};

class ZoneThreads {
public:
    // closed runs on the connection's thread once it has closed.
    ZoneThreads(int count, std::function<ZoneContext()> makeContext,
                std::function<void(int)> closed);
    // Aborts every connection and ends the threads.
    ~ZoneThreads();

    // Serves the accepted socket as connection id on the next thread in turn.
    void Adopt(int id, qintptr socketDescriptor);

private:
    class Worker;
    struct Lane {
        QThread* thread = nullptr;
        Worker* worker = nullptr;
    };
    std::vector<Lane> m_lanes;
    std::size_t m_next = 0;
};

} // namespace xy::sim::detail
