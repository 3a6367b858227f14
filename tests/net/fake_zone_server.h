/*
 * Accepts TCP connections on a port chosen by the system and cuts the incoming bytes into an
 * optional preface, frames and garbage. Accept() creates the record of a connection and ties the
 * socket's signals to it; Read() then moves bytes from that record's buffer into the shared frame
 * list and calls the hook. All of this runs from the Qt event loop of the test's thread, so
 * nothing arrives unless the test runs that loop, for example in the WaitFor methods. Listen() has
 * to come before Port().
 */
#pragma once

// A zone server for the tests: listens on 127.0.0.1, records everything the client sends with its
// arrival time (gateway preface and frames, per connection) and sends whatever a test tells it to.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace xy::test {

using Clock = std::chrono::steady_clock;

struct ReceivedFrame {
    Clock::time_point time;
    int connection = 0; // 1, 2, … in order of acceptance
    std::uint32_t command = 0;
    QByteArray bytes; // the whole frame
};

struct AcceptedConnection {
    int id = 0;
    Clock::time_point accepted;
    QByteArray preface; // up to and with the blank line
    Clock::time_point prefaceTime;
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    bool open = true;
};

class FakeZoneServer {
public:
    // Called for every frame received, after it has been recorded.
    using FrameHook = std::function<void(const ReceivedFrame&)>;

    FakeZoneServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
    }

    ~FakeZoneServer() {
        for (auto& c : m_connections) {
            // The handlers go first because abort() emits disconnected, which would otherwise
            // still run the lambda set in Accept().
            QObject::disconnect(c->socket, nullptr, nullptr, nullptr);
            c->socket->abort();
        }
    }
    FakeZoneServer(const FakeZoneServer&) = delete;
    FakeZoneServer& operator=(const FakeZoneServer&) = delete;

    bool Listen() { return m_server.listen(QHostAddress::LocalHost); }
    std::uint16_t Port() const { return m_server.serverPort(); }
    void SetFrameHook(FrameHook hook) { m_hook = std::move(hook); }

    const std::vector<ReceivedFrame>& Frames() const { return m_frames; }
    std::vector<ReceivedFrame> FramesWith(std::uint32_t command) const {
        std::vector<ReceivedFrame> found;
        for (const auto& frame : m_frames)
            if (frame.command == command)
                found.push_back(frame);
        return found;
    }
    const std::vector<std::unique_ptr<AcceptedConnection>>& Connections() const {
        return m_connections;
    }
    // Bytes that were neither preface nor a frame.
    const QByteArray& Garbage() const { return m_garbage; }

    // Counts the frames since the server started, not since this call: after waiting for one
    // frame, the wait for the next one needs a count of 2.
    bool WaitForFrames(std::uint32_t command, std::size_t count, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return FramesWith(command).size() >= count; }, timeoutMs);
    }
    bool WaitForConnections(std::size_t count, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return m_connections.size() >= count; }, timeoutMs);
    }

    // One write to a connection (0: the newest).
    void Send(const QByteArray& bytes, int connection = 0) {
        // A hook that answers a frame should pass frame.connection, since 0 means the newest
        // connection and not the one the frame came from. Unknown or closed connections are
        // skipped without a word.
        if (auto* c = Find(connection); c != nullptr && c->open)
            c->socket->write(bytes);
    }
    void Close(int connection = 0) {
        if (auto* c = Find(connection); c != nullptr && c->open) {
            // Set before the socket has finished closing, so that a later Send() writes nothing
            // more. disconnectFromHost() still sends what was already written.
            c->open = false;
            c->socket->disconnectFromHost();
        }
    }

private:
    AcceptedConnection* Find(int connection) {
        if (m_connections.empty())
            return nullptr;
        if (connection == 0)
            return m_connections.back().get();
        for (auto& c : m_connections)
            if (c->id == connection)
                return c.get();
        return nullptr;
    }

    void Accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto connection = std::make_unique<AcceptedConnection>();
            // Records are never removed, so the size plus one is a fresh number and stays in order
            // of acceptance.
            connection->id = static_cast<int>(m_connections.size()) + 1;
            connection->accepted = Clock::now();
            connection->socket = socket;
            // The lambdas keep this pointer. It survives growth of the vector because the vector
            // holds unique_ptrs, not the records themselves.
            AcceptedConnection* raw = connection.get();
            m_connections.push_back(std::move(connection));
            QObject::connect(socket, &QTcpSocket::readyRead, [this, raw] { Read(*raw); });
            QObject::connect(socket, &QTcpSocket::disconnected, [raw] { raw->open = false; });
        }
    }

    // Big-endian: 00 0B 00 69 gives 0x000B0069. The caller makes sure that four bytes are there
    // from offset on.
    static std::uint32_t U32(const QByteArray& bytes, qsizetype offset) {
        std::uint32_t value = 0;
        for (qsizetype i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    }

    void Read(AcceptedConnection& c) {
        c.buffer += c.socket->readAll();
        const auto now = Clock::now();
        // A first piece shorter than the marker does no harm: it has under 20 bytes, so the loop
        // below leaves it in the buffer until more arrives.
        if (c.preface.isEmpty() && c.buffer.startsWith("tgw_l7_forward")) {
            const qsizetype end = c.buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            c.preface = c.buffer.left(end + 4);
            c.prefaceTime = now;
            c.buffer.remove(0, end + 4);
        }
        // A frame has a 20-byte header with the command at bytes 4 to 7 and the body length at 16
        // to 19. One read can hold several frames or part of one, so the rest waits in the buffer.
        while (c.buffer.size() >= 20) {
            if (static_cast<unsigned char>(c.buffer[0]) != 0x95 ||
                static_cast<unsigned char>(c.buffer[1]) != 0x27) {
                // Moves on by one byte at a time until 95 27 stands at the front again. Fewer than
                // 20 stray bytes at the end stay in the buffer and do not show up in Garbage().
                m_garbage += c.buffer.left(1);
                c.buffer.remove(0, 1);
                continue;
            }
            const qsizetype size = 20 + static_cast<qsizetype>(U32(c.buffer, 16));
            if (c.buffer.size() < size)
                return;
            ReceivedFrame frame{now, c.id, U32(c.buffer, 4), c.buffer.left(size)};
            // The buffer and the list are up to date before the hook runs, so the hook can look at
            // Frames() or send an answer. It gets the local copy, which growth of m_frames cannot
            // move.
            c.buffer.remove(0, size);
            m_frames.push_back(frame);
            if (m_hook)
                m_hook(frame);
        }
    }

    std::vector<std::unique_ptr<AcceptedConnection>> m_connections;
    std::vector<ReceivedFrame> m_frames;
    QByteArray m_garbage;
    FrameHook m_hook;
    QTcpServer m_server; // owns the accepted sockets; goes first
};

} // namespace xy::test
