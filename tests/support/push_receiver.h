#pragma once

// A local receiver for the push tests: an HTTP server on loopback, on a thread of its own, so
// that a sender may block on it from the test's thread. It records every request (method,
// target, headers, body, when it came) and answers each with the next queued answer or the
// standing one, or says nothing at all while stalled.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <condition_variable>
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
};

struct ReceiverAnswer {
    int status = 200;
    QByteArray body = R"({"ok":true})";
};

class PushReceiver {
public:
    PushReceiver();
    ~PushReceiver();

    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString Base() const;

    void SetAnswer(const ReceiverAnswer& answer);
    void QueueAnswer(const ReceiverAnswer& answer);
    // A stalled receiver takes the request and never answers, until unstalled.
    void SetStalled(bool stalled);

    QList<ReceivedRequest> Requests() const;
    // Waits until count requests have come, at most timeout; returns whether they did.
    bool WaitForRequests(int count, std::chrono::milliseconds timeout) const;

    // Called on the receiver's thread.
    ReceiverAnswer Record(ReceivedRequest request, bool* stalled);

private:
    class Server;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    QList<ReceivedRequest> m_requests;
    QList<ReceiverAnswer> m_queued;
    ReceiverAnswer m_answer;
    bool m_stalled = false;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    Server* m_server = nullptr;
};

} // namespace xy::test
