#pragma once

// The tests' HTTP server on loopback, on a thread of its own, so that a client may block on it
// from the test's thread or run on workers while the test's thread waits. It records every
// request (raw, and taken apart: method, target, headers, body, when it came) and answers each
// with the next queued answer or the standing one, or says nothing at all while stalled.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace xy::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;                    // path and query, as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    std::chrono::steady_clock::time_point at;
    QByteArray raw; // the whole request, byte for byte
};

// An answer with a JSON body, as a push service gives.
struct ReceiverAnswer {
    int status = 200;
    QByteArray body = R"({"ok":true})";
};

class LoopbackHttpServer {
public:
    // Until told otherwise every request is answered 200 with the body "ok".
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString Base() const;
    // Base() + path
    QByteArray Url(const QByteArray& path = "/") const;

    // The standing answer, and the answer for the next request (queued ones go in order).
    void SetAnswer(const ReceiverAnswer& answer);
    void QueueAnswer(const ReceiverAnswer& answer);
    // The same with the whole raw response.
    void SetDefaultResponse(const QByteArray& raw);
    void QueueResponse(const QByteArray& raw);
    // A stalled server takes the request and never answers nor closes, until unstalled.
    void SetStalled(bool stalled);
    // Answers made from the request itself, in place of the standing one (queued ones first);
    // called on the server's thread, under its lock.
    void SetResponder(std::function<QByteArray(const ReceivedRequest&)> responder);
    // The answers to these targets leave only after the pause (real time).
    void PauseAnswersTo(QSet<QByteArray> targets, int pauseMs);
    int PausedAnswersSent() const;

    QList<ReceivedRequest> Requests() const;
    QList<QByteArray> RawRequests() const;
    // Waits until count requests have come, at most timeout; returns whether they did.
    bool WaitForRequests(int count, std::chrono::milliseconds timeout) const;
    int ConnectionCount() const;
    int ClosedByClientCount() const;

    // A response with the status line, extra header lines (each ended by CR LF) and the body;
    // the server closes the connection after it.
    static QByteArray Response(int status, const QByteArray& reason, const QByteArray& body,
                               const QByteArray& extraHeaders = {});

private:
    class Server;
    friend class Server;
    struct Reply {
        QByteArray response; // empty while stalled
        int pauseMs = 0;
    };
    // On the server's thread.
    Reply Record(ReceivedRequest request);
    void PausedAnswerSent();
    void Connected();
    void ClosedByClient();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    QList<ReceivedRequest> m_requests;
    QList<QByteArray> m_queued;
    QByteArray m_default;
    bool m_stalled = false;
    std::function<QByteArray(const ReceivedRequest&)> m_responder;
    QSet<QByteArray> m_pausedTargets;
    int m_pauseMs = 0;
    int m_pausedSent = 0;
    int m_connections = 0;
    int m_closedByClient = 0;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    Server* m_server = nullptr;
};

// The request line of a raw request.
QByteArray RequestLine(const QByteArray& request);
// The values of every header named name (any case) in a raw request, in order.
QList<QByteArray> HeaderValues(const QByteArray& request, const QByteArray& name);
// Everything after the blank line that ends the headers.
QByteArray RequestBody(const QByteArray& request);

} // namespace xy::test
