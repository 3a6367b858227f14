#include "control_server.h"

#include "control/channel_owner.h"
#include "control/control_address.h"
#include "control/request_lines.h"
#include "control/status_watch.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// What is read from a peer at a time: enough for a few requests, little enough that what a peer
// sends waits in the socket instead of in the client's memory.
constexpr qint64 kReadChunk = kLongestRequest;
constexpr qint64 kReadBuffer = 4 * kLongestRequest;

} // namespace

// One connected peer: its unfinished line, the lines read but not answered yet, and the time since
// its last whole line.
class ControlServer::Peer : public QObject {
public:
    Peer(ControlServer& server, QLocalSocket* socket)
        : QObject(&server), m_server(server), m_socket(socket) {
        socket->setParent(this);
        // What the peer sends beyond this stays in the socket until its lines are answered.
        socket->setReadBufferSize(kReadBuffer);
        m_idle.setSingleShot(true);
        m_idle.setInterval(server.m_idleMs);
        connect(&m_idle, &QTimer::timeout, this, [this] { Drop(u"silent"_s); });
        connect(socket, &QLocalSocket::readyRead, this, &Peer::Read);
        // A watcher that has read all it was sent is as present as a peer that speaks.
        connect(socket, &QLocalSocket::bytesWritten, this, [this] {
            if (m_watch && m_socket->bytesToWrite() == 0)
                m_sinceLine.restart();
        });
        connect(socket, &QLocalSocket::disconnected, this, &Peer::Gone);
        connect(socket, &QLocalSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QLocalSocket::ConnectedState)
                Gone();
        });
        m_server.m_peers.append(this);
        m_idle.start();
        m_sinceLine.start();
        // What came with the connection is read at once.
        if (socket->bytesAvailable() > 0)
            ReadLater();
    }

    // How long since the peer's last whole line (or since it connected).
    qint64 IdleNs() const { return m_sinceLine.nsecsElapsed(); }

    bool Watching() const { return m_watch.has_value(); }

    // The status now, sent to a watcher if it changed or its beat is due.
    void Offer(const QJsonObject& status, qint64 nowMs) {
        if (m_gone || !m_watch)
            return;
        if (const std::optional<QJsonObject> line = m_watch->Next(status, nowMs))
            Write(*line);
    }

    // Cut off to make room for a newer peer, told why: it is let go once the answer is out (or
    // after a second, if it does not read).
    void GiveUp() {
        if (m_gone)
            return;
        Q_EMIT m_server.peerDropped(u"made room"_s);
        m_socket->write(AnswerLine(ErrorAnswer(u"too many connections"_s)));
        m_socket->flush();
        m_gone = true;
        m_idle.stop();
        m_server.m_peers.removeOne(this);
        connect(m_socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
        QTimer::singleShot(1000, this, [this] {
            m_socket->abort();
            deleteLater();
        });
        m_socket->disconnectFromServer();
    }

private:
    void ReadLater() {
        if (m_readQueued)
            return;
        m_readQueued = true;
        QMetaObject::invokeMethod(this, &Peer::Read, Qt::QueuedConnection);
    }

    // Answers at most kLinesPerTurn lines, then lets the thread serve everyone else before
    // coming back for the rest.
    void Read() {
        m_readQueued = false;
        int answered = 0;
        while (!m_gone && answered < kLinesPerTurn) {
            if (m_next >= m_waiting.size()) {
                m_waiting.clear();
                m_next = 0;
                if (m_socket->bytesAvailable() == 0)
                    break;
                m_waiting = m_lines.Add(m_socket->read(kReadChunk));
                continue;
            }
            const RequestLines::Piece piece = m_waiting[m_next++];
            ++answered;
            // A watcher's connection carries only its status lines: what it sends is let go.
            if (m_watch)
                continue;
            if (piece.tooLong) {
                Write(ErrorAnswer(u"request too long"_s));
                continue;
            }
            // Only a whole line shows the peer is there; a byte now and then does not.
            m_idle.start();
            m_sinceLine.restart();
            Answer(piece.line);
        }
        if (!m_gone && (m_next < m_waiting.size() || m_socket->bytesAvailable() > 0))
            ReadLater();
    }

    void Answer(const QByteArray& line) {
        const ParsedRequest parsed = ParseRequest(line);
        if (parsed.request && parsed.request->kind == RequestKind::Watch) {
            if (m_server.m_watchRefused) {
                Write(ErrorAnswer(u"unknown request"_s));
                return;
            }
            m_watch.emplace(m_server.m_beatMs);
            m_idle.stop();
            // The answerer is asked for the status, as for a status request.
            Offer(m_server.m_answerer(Request{}), m_server.m_clock.elapsed());
            m_server.WatchStarted();
            return;
        }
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
        m_server.m_peers.removeOne(this);
        deleteLater();
    }

    ControlServer& m_server;
    QLocalSocket* m_socket;
    QTimer m_idle;
    QElapsedTimer m_sinceLine;
    RequestLines m_lines;
    QList<RequestLines::Piece> m_waiting; // read, not answered yet
    qsizetype m_next = 0;
    std::optional<StatusWatch> m_watch; // once the peer has asked to watch
    bool m_readQueued = false;
    bool m_gone = false;
};

ControlServer::ControlServer(const QString& workingFolder, Answerer answerer, QObject* parent)
    : QObject(parent), m_name(ControlServerName(workingFolder)), m_answerer(std::move(answerer)),
      m_server(new QLocalServer(this)), m_watchTimer(new QTimer(this)), m_beatMs(kWatchBeatMs) {
    m_watchTimer->setInterval(kWatchCheckMs);
    connect(m_watchTimer, &QTimer::timeout, this, &ControlServer::CheckWatchers);
    m_clock.start();
    // Only the user who runs the client may open its channel.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ControlServer::OnNewConnection);
}

ControlServer::~ControlServer() {
    // The socket file goes with the server.
    m_server->close();
}

bool ControlServer::Listen(QString* error) {
    if (m_name.isEmpty()) {
        if (error)
            *error = u"the folder's path is too long for a socket and this user has no runtime "
                     u"folder of their own"_s;
        return false;
    }
    // Another user's file is neither taken over nor listened beside.
    const QString owner = ForeignChannelFile(m_name);
    if (!owner.isEmpty() && owner != QStringView(kSymbolicLink)) {
        if (error)
            *error = m_name + u" belongs to "_s + owner;
        return false;
    }
    // Listening replaces whatever socket has the name, so a living client's is looked for first
    // (a link is never followed: it is removed as a dead socket is).
    if (owner.isEmpty()) {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        // A local connection is made or refused at once.
        if (probe.waitForConnected(200)) {
            probe.abort();
            if (error)
                *error = u"another client answers on "_s + m_name;
            return false;
        }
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

void ControlServer::SetWatchTimes(int checkMs, int beatMs) {
    m_watchTimer->setInterval(checkMs);
    m_beatMs = beatMs;
}

void ControlServer::StatusChanged() {
    if (m_watchTimer->isActive())
        CheckWatchers();
}

void ControlServer::WatchStarted() {
    if (!m_watchTimer->isActive())
        m_watchTimer->start();
}

void ControlServer::CheckWatchers() {
    // The status is made once for all watchers, and not at all once nobody watches.
    QList<Peer*> watchers;
    for (Peer* peer : std::as_const(m_peers)) {
        if (peer->Watching())
            watchers.append(peer);
    }
    if (watchers.isEmpty()) {
        m_watchTimer->stop();
        return;
    }
    const QJsonObject status = m_answerer(Request{}); // a status request
    const qint64 now = m_clock.elapsed();
    // A watcher cut off for not reading leaves the table; the others still get the line.
    for (Peer* peer : std::as_const(watchers))
        peer->Offer(status, now);
}

void ControlServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Whatever the socket file's mode, only the user's own programs are answered.
        const QString peer = ForeignPeer(socket->socketDescriptor(), PeerSide::Server);
        if (!peer.isEmpty()) {
            socket->abort();
            socket->deleteLater();
            Q_EMIT peerDropped(u"another user"_s);
            continue;
        }
        // A full table gives up the peer that has gone longest without a whole line: silent
        // peers never lock the others out.
        if (m_peers.size() >= kMostPeers) {
            const auto oldest = std::max_element(
                m_peers.cbegin(), m_peers.cend(),
                [](const Peer* a, const Peer* b) { return a->IdleNs() < b->IdleNs(); });
            (*oldest)->GiveUp();
        }
        new Peer(*this, socket);
    }
}

} // namespace xy::control
