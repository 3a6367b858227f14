#include "status_watcher.h"

#include "control/channel_owner.h"
#include "control/control_address.h"

#include <QLocalSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// An answer line longer than this is no status: the connection is given up.
constexpr qsizetype kLongestLine = 1024 * 1024;

} // namespace

StatusWatcher::StatusWatcher(QString workingFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(workingFolder)), m_late(new QTimer(this)) {
    m_late->setSingleShot(true);
    connect(m_late, &QTimer::timeout, this, [this] {
        // Still watched: a client that thaws is seen again with its next line.
        m_late->start(m_beatMs + m_answerTimeoutMs);
        Q_EMIT replied(FailedReply(u"客户端没有及时应答"_s));
    });
}

StatusWatcher::~StatusWatcher() {
    if (m_socket)
        m_socket->abort();
}

void StatusWatcher::Start(int answerTimeoutMs, int beatMs) {
    if (m_socket)
        return;
    m_answerTimeoutMs = answerTimeoutMs;
    m_beatMs = beatMs;
    m_answered = false;
    m_received.clear();
    m_socket = new QLocalSocket(this);
    QLocalSocket* socket = m_socket;
    connect(socket, &QLocalSocket::connected, this, &StatusWatcher::OnConnected);
    connect(socket, &QLocalSocket::readyRead, this, &StatusWatcher::OnReadyRead);
    // A folder without a client is told at once, inside connectToServer: the reply still comes
    // after Start() has returned.
    connect(
        socket, &QLocalSocket::errorOccurred, this,
        [this, socket](QLocalSocket::LocalSocketError error) { OnError(socket, error); },
        Qt::QueuedConnection);
    m_late->start(m_answerTimeoutMs);
    const QString name = ControlServerName(m_folder);
    if (std::optional<Reply> refused = RefusalBeforeConnecting(m_folder, name)) {
        QTimer::singleShot(0, socket, [this, socket, reply = *refused] {
            if (socket == m_socket)
                Report(reply);
        });
        return;
    }
    socket->connectToServer(name);
}

void StatusWatcher::Stop() {
    m_late->stop();
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void StatusWatcher::OnConnected() {
    QLocalSocket* socket = m_socket;
    const QString peer = ForeignPeer(socket->socketDescriptor(), PeerSide::Client);
    if (peer.isEmpty()) {
        Request watch;
        watch.kind = RequestKind::Watch;
        socket->write(RequestLine(watch));
        return;
    }
    socket->disconnect(this);
    socket->abort();
    // A local connection is made inside connectToServer: the reply comes after Start().
    QTimer::singleShot(0, this, [this, socket, peer] {
        if (socket == m_socket)
            Report(ForbiddenReply(peer));
    });
}

void StatusWatcher::OnReadyRead() {
    m_received += m_socket->readAll();
    qsizetype end;
    while (m_socket && (end = m_received.indexOf('\n')) >= 0) {
        const Reply reply = ReplyFromLine(m_received.left(end));
        m_received.remove(0, end + 1);
        const bool first = !m_answered;
        m_answered = true;
        if (first && reply.outcome == Reply::Outcome::Answered &&
            !reply.answer.value(u"ok"_s).toBool() &&
            reply.answer.value(u"error"_s).toString() == u"unknown request") {
            Stop();
            Q_EMIT refused();
            return;
        }
        m_late->start(m_beatMs + m_answerTimeoutMs);
        // A refusal after the first line (the client's table was full) ends this watch; the next
        // Start() watches again.
        if (reply.outcome == Reply::Outcome::Answered && !reply.answer.value(u"ok"_s).toBool()) {
            Report(reply);
            return;
        }
        Q_EMIT replied(reply);
    }
    if (m_socket && m_received.size() > kLongestLine)
        Report(FailedReply(u"客户端的应答太长"_s));
}

void StatusWatcher::OnError(QLocalSocket* socket, QLocalSocket::LocalSocketError error) {
    if (socket != m_socket)
        return;
    if (NothingListens(error))
        Report(NoClientReply(m_folder));
    else if (error == QLocalSocket::PeerClosedError && m_answered)
        Stop(); // the client has ended or let the watcher go: the next Start() tells which
    else
        Report(FailedReply(socket->errorString()));
}

void StatusWatcher::Report(const Reply& reply) {
    Stop();
    Q_EMIT replied(reply);
}

} // namespace xy::control
