#include "status_watcher.h"

#include "control/channel_owner.h"
#include "control/control_address.h"
#include "control/watch_poll.h"

#include <QLocalSocket>
#include <QTimer>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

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
    Stop();
}

void StatusWatcher::Start(int answerTimeoutMs, int beatMs) {
    if (Active())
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
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        WatchPoll::OfThisThread().Remove(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
#endif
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
        if (HandOver())
            return;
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

// The connection leaves the event loop's own watch for the thread's WatchPoll: a copy of its
// descriptor asks to watch and is read from there, and the socket object goes.
bool StatusWatcher::HandOver() {
#ifdef Q_OS_UNIX
    if (!WatchPoll::Available())
        return false;
    const int fd = ::fcntl(static_cast<int>(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    Request watch;
    watch.kind = RequestKind::Watch;
    const QByteArray line = RequestLine(watch);
    // A new connection takes a line this short whole.
    const bool sent = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0 &&
                      ::write(fd, line.constData(), static_cast<size_t>(line.size())) ==
                          static_cast<ssize_t>(line.size());
    if (!sent || !WatchPoll::OfThisThread().Add(fd, [this] { OnReadable(); })) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    return true;
#else
    return false;
#endif
}

void StatusWatcher::OnReadable() {
#ifdef Q_OS_UNIX
    bool ended = false;
    for (;;) {
        char buffer[16 * 1024];
        const ssize_t got = ::read(m_fd, buffer, sizeof(buffer));
        if (got > 0) {
            m_received.append(buffer, got);
            if (m_received.size() > kLongestLine)
                break;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    TakeLines();
    if (ended && m_fd >= 0) {
        // The client has ended or let the watcher go: the next Start() tells which.
        if (m_answered)
            Stop();
        else
            Report(FailedReply(u"客户端关闭了控制通道"_s));
    }
#endif
}

void StatusWatcher::OnReadyRead() {
    m_received += m_socket->readAll();
    TakeLines();
}

void StatusWatcher::TakeLines() {
    qsizetype end;
    while (Active() && (end = m_received.indexOf('\n')) >= 0) {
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
    if (Active() && m_received.size() > kLongestLine)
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
