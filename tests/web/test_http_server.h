#pragma once

// A small HTTP server for the web tests: it records every request it receives, byte for byte,
// and answers each with the next queued response (or the default one), or stays silent.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <mutex>

class QTcpSocket;

namespace xy::test {

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpServer(QObject* parent = nullptr);

    quint16 Port() const;
    // "http://127.0.0.1:<port>" + path
    QByteArray Url(const QByteArray& path = "/") const;

    // The whole raw response for requests without a queued one.
    void SetDefaultResponse(const QByteArray& raw);
    // The raw response for the next request; queued responses are used in order.
    void QueueResponse(const QByteArray& raw);
    // Never answer, never close: the client has to give up on its own.
    void SetSilent(bool silent);

    // Thread-safe copies of what has happened so far.
    QList<QByteArray> Requests() const;
    int ConnectionCount() const;
    int ClosedByClientCount() const;

    // A response with the status line, extra header lines (each ended by CR LF) and the body.
    static QByteArray Response(int status, const QByteArray& reason, const QByteArray& body,
                               const QByteArray& extraHeaders = {});

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void OnDisconnected(QTcpSocket* socket);

    QTcpServer m_server;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    QList<QByteArray> m_queued;
    QByteArray m_defaultResponse;
    bool m_silent = false;
    int m_connections = 0;
    int m_closedByClient = 0;
};

// The request line of a raw request.
QByteArray RequestLine(const QByteArray& request);
// The values of every header named name (any case) in a raw request, in order.
QList<QByteArray> HeaderValues(const QByteArray& request, const QByteArray& name);
// Everything after the blank line that ends the headers.
QByteArray RequestBody(const QByteArray& request);

} // namespace xy::test
