/*
 * Accepts connections on the loopback address, gathers bytes for each socket until a whole request
 * has arrived, records it, then writes one prepared reply and hangs up. Unfinished input and the
 * mark of who ended the connection are kept as dynamic properties on the socket, so connections
 * don't mix. Settings, recorded requests and counters share one mutex, while the socket work is
 * driven by Qt signals and needs events to be processed in the server's thread. The free functions
 * at the end take a recorded request apart.
 */
#include "test_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace xy::test {

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";

// The length announced by a request's Content-Length header, 0 without one.
qsizetype AnnouncedLength(const QByteArray& request) {
    // With several such headers the first one counts. Text that is no number converts to 0, so
    // that request is complete at its blank line.
    const QList<QByteArray> values = HeaderValues(request, "Content-Length");
    return values.isEmpty() ? 0 : values.first().trimmed().toLongLong();
}

} // namespace

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent) {
    m_defaultResponse = Response(200, "OK", "ok");
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::OnNewConnection);
    // Port 0 lets the system pick a free port, so Port() and Url() are of use only after this
    // call.
    m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::Port() const {
    return m_server.serverPort();
}

QByteArray TestHttpServer::Url(const QByteArray& path) const {
    return "http://127.0.0.1:" + QByteArray::number(Port()) + path;
}

void TestHttpServer::SetDefaultResponse(const QByteArray& raw) {
    std::lock_guard lock(m_mutex);
    m_defaultResponse = raw;
}

void TestHttpServer::QueueResponse(const QByteArray& raw) {
    std::lock_guard lock(m_mutex);
    m_queued.append(raw);
}

void TestHttpServer::SetSilent(bool silent) {
    std::lock_guard lock(m_mutex);
    m_silent = silent;
}

QList<QByteArray> TestHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int TestHttpServer::ConnectionCount() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

int TestHttpServer::ClosedByClientCount() const {
    std::lock_guard lock(m_mutex);
    return m_closedByClient;
}

QByteArray TestHttpServer::Response(int status, const QByteArray& reason, const QByteArray& body,
                                    const QByteArray& extraHeaders) {
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

void TestHttpServer::OnNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        {
            std::lock_guard lock(m_mutex);
            ++m_connections;
        }
        // The socket arrives as a child of m_server. As a child of this object it is deleted along
        // with it if OnDisconnected() has not done so before.
        socket->setParent(this);
        socket->setProperty("closedByServer", false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { OnDisconnected(socket); });
    }
}

void TestHttpServer::OnReadyRead(QTcpSocket* socket) {
    // TCP may deliver a request in pieces, so earlier bytes are put in front of the new ones. With
    // the blank line found at 40 and a Content-Length of 5, it waits for 40 + 4 + 5 = 49 bytes.
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    const qsizetype headEnd = pending.indexOf(kHeaderEnd);
    if (headEnd < 0 || pending.size() < headEnd + kHeaderEnd.size() + AnnouncedLength(pending)) {
        socket->setProperty("pending", pending);
        return;
    }
    socket->setProperty("pending", QByteArray());
    QByteArray response;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(pending);
        // A silent server has recorded the request by now but uses up no queued response. The
        // socket stays open and unmarked, so the client's hang-up is counted.
        if (m_silent)
            return;
        response = m_queued.isEmpty() ? m_defaultResponse : m_queued.takeFirst();
    }
    socket->write(response);
    // Set before disconnectFromHost(), which may emit disconnected at once; OnDisconnected() would
    // otherwise count this as closed by the client.
    socket->setProperty("closedByServer", true);
    socket->disconnectFromHost();
}

void TestHttpServer::OnDisconnected(QTcpSocket* socket) {
    if (!socket->property("closedByServer").toBool()) {
        std::lock_guard lock(m_mutex);
        ++m_closedByClient;
    }
    // Deletion waits for the event loop because this runs inside a signal of the same socket.
    socket->deleteLater();
}

QByteArray RequestLine(const QByteArray& request) {
    return request.left(request.indexOf("\r\n"));
}

QList<QByteArray> HeaderValues(const QByteArray& request, const QByteArray& name) {
    QList<QByteArray> values;
    const QByteArray head = request.left(request.indexOf(kHeaderEnd));
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped. Only the first colon
        // separates, so "Host: a:80" yields "a:80".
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
