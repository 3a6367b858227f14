#include "push_receiver.h"

#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

namespace xy::test {

class PushReceiver::Server : public QTcpServer {
public:
    explicit Server(PushReceiver& owner) : m_owner(owner) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    void Read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            ReceivedRequest request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            request.at = std::chrono::steady_clock::now();
            bool stalled = false;
            const ReceiverAnswer answer = m_owner.Record(std::move(request), &stalled);
            if (stalled)
                continue;
            socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                          " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
        }
    }

    PushReceiver& m_owner;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

PushReceiver::PushReceiver() : m_thread(std::make_unique<QThread>()) {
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

PushReceiver::~PushReceiver() {
    Server* server = m_server;
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString PushReceiver::Base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void PushReceiver::SetAnswer(const ReceiverAnswer& answer) {
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void PushReceiver::QueueAnswer(const ReceiverAnswer& answer) {
    std::lock_guard lock(m_mutex);
    m_queued.append(answer);
}

void PushReceiver::SetStalled(bool stalled) {
    std::lock_guard lock(m_mutex);
    m_stalled = stalled;
}

QList<ReceivedRequest> PushReceiver::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool PushReceiver::WaitForRequests(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

ReceiverAnswer PushReceiver::Record(ReceivedRequest request, bool* stalled) {
    ReceiverAnswer answer;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(std::move(request));
        *stalled = m_stalled;
        answer = m_queued.isEmpty() ? m_answer : m_queued.takeFirst();
    }
    m_arrived.notify_all();
    return answer;
}

} // namespace xy::test
