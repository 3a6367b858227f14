#include "control_server.h"

#include "control/control_address.h"
#include "control/request_lines.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace xy::control {

// One connected peer: its unfinished line and its idle timer.
class ControlServer::Peer : public QObject {
public:
    Peer(ControlServer& server, QLocalSocket* socket)
        : QObject(&server), m_server(server), m_socket(socket) {
        socket->setParent(this);
        m_idle.setSingleShot(true);
        m_idle.setInterval(server.m_idleMs);
        connect(&m_idle, &QTimer::timeout, this, [this] { Drop(u"silent"_s); });
        connect(socket, &QLocalSocket::readyRead, this, &Peer::Read);
        connect(socket, &QLocalSocket::disconnected, this, &Peer::Gone);
        connect(socket, &QLocalSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QLocalSocket::ConnectedState)
                Gone();
        });
        ++m_server.m_peers;
        m_idle.start();
        // What came with the connection is read at once.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &Peer::Read, Qt::QueuedConnection);
    }

private:
    void Read() {
        if (m_gone)
            return;
        m_idle.start();
        for (const RequestLines::Piece& piece : m_lines.Add(m_socket->readAll())) {
            if (m_gone)
                return;
            if (piece.tooLong)
                Write(ErrorAnswer(u"request too long"_s));
            else
                Answer(piece.line);
        }
    }

    void Answer(const QByteArray& line) {
        const ParsedRequest parsed = ParseRequest(line);
        Write(parsed.request ? m_server.m_answerer(*parsed.request) : ErrorAnswer(parsed.error));
    }

    void Write(const QJsonObject& answer) {
        if (m_gone)
            return;
        m_socket->write(AnswerLine(answer));
        m_socket->flush();
        if (m_socket->bytesToWrite() > kMostUnanswered)
            Drop(u"not reading"_s);
    }

    void Drop(const QString& why) {
        if (m_gone)
            return;
        Q_EMIT m_server.peerDropped(why);
        m_socket->abort();
        Gone();
    }

    void Gone() {
        if (m_gone)
            return;
        m_gone = true;
        m_idle.stop();
        --m_server.m_peers;
        deleteLater();
    }

    ControlServer& m_server;
    QLocalSocket* m_socket;
    QTimer m_idle;
    RequestLines m_lines;
    bool m_gone = false;
};

ControlServer::ControlServer(const QString& workingFolder, Answerer answerer, QObject* parent)
    : QObject(parent), m_name(ControlServerName(workingFolder)), m_answerer(std::move(answerer)),
      m_server(new QLocalServer(this)) {
    // Only the user who runs the client may open its channel.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ControlServer::OnNewConnection);
}

ControlServer::~ControlServer() {
    // The socket file goes with the server.
    m_server->close();
}

bool ControlServer::Listen(QString* error) {
    // Listening replaces whatever socket has the name, so a living client's is looked for first.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    // A local connection is made or refused at once.
    if (probe.waitForConnected(200)) {
        probe.abort();
        if (error)
            *error = u"another client answers on "_s + m_name;
        return false;
    }
    // What is left is the socket of a client that ended without removing it.
    QLocalServer::removeServer(m_name);
    if (m_server->listen(m_name))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

bool ControlServer::IsListening() const {
    return m_server->isListening();
}

void ControlServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_peers >= kMostPeers) {
            socket->write(AnswerLine(ErrorAnswer(u"too many connections"_s)));
            socket->flush();
            socket->disconnectFromServer();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            Q_EMIT peerDropped(u"too many"_s);
            continue;
        }
        new Peer(*this, socket);
    }
}

} // namespace xy::control
