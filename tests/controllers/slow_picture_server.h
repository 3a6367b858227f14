/*
 * A listener with its own event loop answers HTTP requests while the calling thread blocks or runs
 * its own loop. The constructor returns only after the worker has begun listening and stored the
 * port, so Base() can be used at once. Sockets, timers and the server stay on the worker thread,
 * and the caller's getters read only atomics. The destructor tears the server down on that thread
 * before stopping it.
 */
#pragma once

// A resource server for the picture tests, on a thread of its own: every picture is answered with
// a body naming its path, and the paths given are answered only after a pause, so that an older
// list's pictures can arrive after a newer list's.

#include <QByteArray>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace xy::test {

class SlowPictureServer {
public:
    SlowPictureServer(QSet<QByteArray> slowPaths, int pauseMs)
        : m_slowPaths(std::move(slowPaths)), m_pauseMs(pauseMs) {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor, [this] { Listen(); }, Qt::BlockingQueuedConnection);
    }
    ~SlowPictureServer() {
        // Qt objects must be destroyed on the thread they live in, so this runs before quit() ends
        // the loop that carries it out. The sockets are the server's children and go with it.
        QMetaObject::invokeMethod(
            &m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QByteArray Base() const { return "http://127.0.0.1:" + QByteArray::number(m_port.load()); }
    int SlowAnswersSent() const { return m_slowAnswers.load(); }
    static QByteArray Body(const QByteArray& path) { return path + QByteArray(120, '.'); }

private:
    struct Anchor : QObject {};

    void Listen() {
        m_server = std::make_unique<QTcpServer>();
        m_server->listen(QHostAddress::LocalHost);
        m_port = m_server->serverPort();
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { Answer(socket); });
        });
    }

    void Answer(QTcpSocket* socket) {
        // Peeking leaves an incomplete head in the buffer, so the next readyRead sees it from its
        // start.
        const QByteArray request = socket->peek(8192);
        if (!request.contains("\r\n\r\n"))
            return;
        socket->readAll();
        // "GET /a.jpg HTTP/1.1" gives "/a.jpg"; a request without spaces gives an empty path.
        const QByteArray path = request.split(' ').value(1);
        const QByteArray body = Body(path);
        const QByteArray response =
            "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        const bool slow = m_slowPaths.contains(path);
        // With the socket as context, a pending answer is dropped if the socket is destroyed
        // during the pause.
        QTimer::singleShot(slow ? m_pauseMs : 0, socket, [this, socket, response, slow] {
            socket->write(response);
            socket->disconnectFromHost();
            if (slow)
                ++m_slowAnswers;
        });
    }

    QSet<QByteArray> m_slowPaths;
    int m_pauseMs;
    QThread m_thread;
    Anchor m_anchor;
    std::unique_ptr<QTcpServer> m_server;
    std::atomic<int> m_port{0};
    std::atomic<int> m_slowAnswers{0};
};

} // namespace xy::test
