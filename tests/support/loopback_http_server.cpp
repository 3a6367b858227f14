/*
 * Runs a small HTTP server on a loopback port, on a thread of its own, that records what clients
 * send and answers as the test has set it up. Bytes gather per socket until TakeRequest can cut a
 * whole request from them; Record then stores it and picks the answer, which goes out at once,
 * after a pause or not at all. The test's thread and the server's thread meet only in the owner's
 * state behind m_mutex, and m_arrived wakes a test waiting for requests. Sockets and their buffers
 * belong to the server's thread alone.
 */
#include "loopback_http_server.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <future>
#include <optional>

namespace xy::test {

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";

QByteArray ResponseOf(const ReceiverAnswer& answer) {
    return LoopbackHttpServer::Response(answer.status, "Answer", answer.body,
                                        "Content-Type: application/json\r\n");
}

// The request at the front of buffer once it is whole (its body as long as Content-Length).
std::optional<ReceivedRequest> TakeRequest(QByteArray& buffer) {
    // Until the headers and the body are complete, the buffer is left as it is and the next bytes
    // are added to it.
    const qsizetype end = buffer.indexOf(kHeaderEnd);
    if (end < 0)
        return std::nullopt;
    ReceivedRequest request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // value() gives an empty string for a missing part, so a malformed request line yields an
    // empty method or target instead of an access out of range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Names are stored in lower case, which the look-up of "content-length" below relies on.
        // Lines without a colon, or with nothing before it, are skipped.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // With the blank line found at 40 and a Content-Length of 5, the request ends at 40 + 4 + 5 =
    // 49; bytes from there on belong to the next one.
    const qsizetype whole = end + kHeaderEnd.size() + length;
    if (buffer.size() < whole)
        return std::nullopt;
    request.body = buffer.mid(end + kHeaderEnd.size(), length);
    request.raw = buffer.left(whole);
    buffer.remove(0, whole);
    request.at = std::chrono::steady_clock::now();
    return request;
}

} // namespace

// Lives on the owner's thread, where its handlers run. It keeps the connections and the bytes read
// so far, and leaves the recording and the choice of answers to the owner.
class LoopbackHttpServer::Server : public QTcpServer {
public:
    explicit Server(LoopbackHttpServer& owner) : m_owner(owner) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = nextPendingConnection()) {
                m_owner.Connected();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    // A socket not marked by Answer was closed from the other end.
                    if (!m_closedByServer.remove(socket))
                        m_owner.ClosedByClient();
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    // The sockets go before the members their handlers use.
    ~Server() override {
        for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
            // Deleting an open socket can emit disconnected; without its handlers that neither
            // counts as a close by the client nor touches the buffers.
            socket->disconnect();
            delete socket;
        }
    }

private:
    void Read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // One read may bring several requests, or only part of one.
        while (std::optional<ReceivedRequest> request = TakeRequest(buffer)) {
            const Reply reply = m_owner.Record(std::move(*request));
            // An empty queued response or an empty result of the responder has the same effect:
            // the request is recorded, gets no answer, and the connection stays open.
            if (reply.response.isEmpty())
                continue; // stalled
            if (reply.pauseMs > 0) {
                // A timer rather than a sleep keeps the thread free for other connections. With
                // the socket as its context, the answer is dropped and not counted if the socket
                // is deleted first.
                QTimer::singleShot(reply.pauseMs, socket, [this, socket, reply] {
                    Answer(socket, reply.response);
                    m_owner.PausedAnswerSent();
                });
                return;
            }
            if (!Answer(socket, reply.response))
                return;
        }
    }

    // Whether the connection stays open for another request.
    bool Answer(QTcpSocket* socket, const QByteArray& response) {
        socket->write(response);
        if (!response.contains("\r\nConnection: close\r\n"))
            return true;
        // Marked before the disconnect, because the disconnected handler looks for the mark.
        m_closedByServer.insert(socket);
        socket->disconnectFromHost();
        return false;
    }

    LoopbackHttpServer& m_owner;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QSet<QTcpSocket*> m_closedByServer;
};

// The server is moved to the thread before it listens, so that its socket is set up where its
// events are handled. The constructor waits for the port, which is 0 if listening failed.
LoopbackHttpServer::LoopbackHttpServer()
    : m_default(Response(200, "OK", "ok")), m_thread(std::make_unique<QThread>()) {
    m_thread->start();
    std::promise<quint16> port;
    auto* server = new Server(*this);
    server->moveToThread(m_thread.get());
    m_server = server;
    QMetaObject::invokeMethod(server, [server, &port] {
        server->listen(QHostAddress::LocalHost, 0);
        port.set_value(server->serverPort());
    });
    m_port = port.get_future().get();
}

// The server is deleted on its own thread while this one waits, so no handler can reach the owner
// afterwards; only then does the thread end. Run from the server's thread itself, this would
// deadlock.
LoopbackHttpServer::~LoopbackHttpServer() {
    Server* server = m_server;
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString LoopbackHttpServer::Base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QByteArray LoopbackHttpServer::Url(const QByteArray& path) const {
    return Base().toLatin1() + path;
}

void LoopbackHttpServer::SetAnswer(const ReceiverAnswer& answer) {
    SetDefaultResponse(ResponseOf(answer));
}

void LoopbackHttpServer::QueueAnswer(const ReceiverAnswer& answer) {
    QueueResponse(ResponseOf(answer));
}

void LoopbackHttpServer::SetDefaultResponse(const QByteArray& raw) {
    std::lock_guard lock(m_mutex);
    m_default = raw;
}

void LoopbackHttpServer::QueueResponse(const QByteArray& raw) {
    std::lock_guard lock(m_mutex);
    m_queued.append(raw);
}

void LoopbackHttpServer::SetStalled(bool stalled) {
    std::lock_guard lock(m_mutex);
    m_stalled = stalled;
}

QList<ReceivedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<QByteArray> LoopbackHttpServer::RawRequests() const {
    QList<QByteArray> raw;
    for (const ReceivedRequest& request : Requests())
        raw.append(request.raw);
    return raw;
}

// Counts the whole recorded list, not new arrivals: after two requests, a wait for the next one
// passes 3.
bool LoopbackHttpServer::WaitForRequests(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

int LoopbackHttpServer::ConnectionCount() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

int LoopbackHttpServer::ClosedByClientCount() const {
    std::lock_guard lock(m_mutex);
    return m_closedByClient;
}

// Each extra header must end with its own line break, as Content-Length follows directly. Answer
// looks for the Connection line written here; to keep a connection open, give SetDefaultResponse
// or QueueResponse a raw response without it.
QByteArray LoopbackHttpServer::Response(int status, const QByteArray& reason,
                                        const QByteArray& body, const QByteArray& extraHeaders) {
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// The responder runs on the server's thread with m_mutex held, so it must not call methods that
// lock it, such as Requests().
void LoopbackHttpServer::SetResponder(std::function<QByteArray(const ReceivedRequest&)> responder) {
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

// Targets must match the request line's target exactly, query included. A new call replaces the
// earlier set and pause.
void LoopbackHttpServer::PauseAnswersTo(QSet<QByteArray> targets, int pauseMs) {
    std::lock_guard lock(m_mutex);
    m_pausedTargets = std::move(targets);
    m_pauseMs = pauseMs;
}

int LoopbackHttpServer::PausedAnswersSent() const {
    std::lock_guard lock(m_mutex);
    return m_pausedSent;
}

// A queued answer goes before the responder, and the responder before the default. While stalled,
// nothing is taken from the queue, so its answers remain for later requests. The request is stored
// before its answer is sent, so a client that has the answer finds it in Requests().
LoopbackHttpServer::Reply LoopbackHttpServer::Record(ReceivedRequest request) {
    Reply reply;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stalled) {
            reply.response = !m_queued.isEmpty() ? m_queued.takeFirst()
                             : m_responder       ? m_responder(request)
                                                 : m_default;
            if (m_pausedTargets.contains(request.target))
                reply.pauseMs = m_pauseMs;
        }
        m_requests.append(std::move(request));
    }
    m_arrived.notify_all();
    return reply;
}

void LoopbackHttpServer::PausedAnswerSent() {
    std::lock_guard lock(m_mutex);
    ++m_pausedSent;
}

void LoopbackHttpServer::Connected() {
    std::lock_guard lock(m_mutex);
    ++m_connections;
}

void LoopbackHttpServer::ClosedByClient() {
    std::lock_guard lock(m_mutex);
    ++m_closedByClient;
}

QByteArray RequestLine(const QByteArray& request) {
    return request.left(request.indexOf("\r\n"));
}

// Works on the raw request so that a repeated header gives all its values in order. The search
// ends at the blank line, so body text that looks like a header is not matched.
QList<QByteArray> HeaderValues(const QByteArray& request, const QByteArray& name) {
    QList<QByteArray> values;
    const QByteArray head = request.left(request.indexOf(kHeaderEnd));
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            values.append(line.mid(colon + 1).trimmed());
    }
    return values;
}

QByteArray RequestBody(const QByteArray& request) {
    const qsizetype headEnd = request.indexOf(kHeaderEnd);
    return headEnd < 0 ? QByteArray() : request.mid(headEnd + kHeaderEnd.size());
}

} // namespace xy::test
