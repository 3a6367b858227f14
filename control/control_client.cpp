/*
 * Asks the client of a working folder one question and turns every outcome into a Reply. The
 * blocking Ask and ControlAsker take the same path: derive the channel's name, let
 * RefusalBeforeConnecting object, connect, check the peer, and only then send the request and
 * collect bytes up to the line end. ControlAsker holds one socket at a time, and each of its
 * outcomes passes through Finish, which emits the signal.
 */
#include "control_client.h"

#include "control/channel_owner.h"
#include "control/control_address.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace xy::control {

bool NothingListens(QLocalSocket::LocalSocketError error) {
    return error == QLocalSocket::ServerNotFoundError ||
           error == QLocalSocket::ConnectionRefusedError;
}

Reply NoClientReply(const QString& folder) {
    return {Reply::Outcome::NoClient, {}, folder + u" 中没有正在运行的客户端"_s};
}

Reply FailedReply(const QString& why) {
    return {Reply::Outcome::Failed, {}, why};
}

// The raw owner goes along beside the finished sentence, so a caller can word it differently.
Reply ForbiddenReply(const QString& owner) {
    return {Reply::Outcome::Forbidden, {}, PermissionDeniedText(owner), owner};
}

// A folder that does not exist passes the first test and is left to the connection attempt. The
// name must be tested before the owner: nothing lies at an empty name, so ForeignChannelFile would
// not object to it.
std::optional<Reply> RefusalBeforeConnecting(const QString& folder, const QString& name) {
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return Reply{Reply::Outcome::NotAFolder, {}, u"不是文件夹"_s};
    if (name.isEmpty())
        return FailedReply(u"文件夹的路径太长，放不下控制通道，而这个用户又没有自己的运行目录"_s);
    const QString owner = ForeignChannelFile(name);
    if (!owner.isEmpty())
        return ForbiddenReply(owner);
    return std::nullopt;
}

Reply ReplyFromLine(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return FailedReply(u"客户端的应答不是 JSON 对象"_s);
    return {Reply::Outcome::Answered, document.object(), {}};
}

Reply Ask(const QString& workingFolder, const Request& request, int timeoutMs) {
    // One deadline covers connecting and answering: of 5000 ms, a connection that took 1200 leaves
    // 3800 for the reply.
    QDeadlineTimer deadline(timeoutMs);
    const QString name = ControlServerName(workingFolder);
    if (std::optional<Reply> refused = RefusalBeforeConnecting(workingFolder, name))
        return *refused;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return NothingListens(socket.error()) ? NoClientReply(workingFolder)
                                              : FailedReply(socket.errorString());
    // The file may be ours and the listener not (a socket moved into place by someone else).
    const QString peer = ForeignPeer(socket.socketDescriptor(), PeerSide::Client);
    if (!peer.isEmpty()) {
        socket.abort();
        return ForbiddenReply(peer);
    }
    socket.write(RequestLine(request));
    QByteArray received;
    while (!received.contains('\n')) {
        // Bytes already buffered are taken without waiting, since waitForReadyRead waits for new
        // ones and could run out the deadline with the answer at hand.
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return FailedReply(deadline.hasExpired() ? u"客户端没有及时应答"_s
                                                     : u"客户端关闭了控制通道"_s);
        received += socket.readAll();
        if (received.size() > 1024 * 1024)
            return FailedReply(u"客户端的应答太长"_s);
    }
    socket.disconnectFromServer();
    return ReplyFromLine(received.left(received.indexOf('\n')));
}

ControlAsker::ControlAsker(QString workingFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(workingFolder)), m_timeout(new QTimer(this)) {
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this,
            [this] { Finish(FailedReply(u"客户端没有及时应答"_s)); });
}

ControlAsker::~ControlAsker() {
    // The socket is a child of this object and is deleted with it; here the connection is only
    // closed early.
    if (m_socket)
        m_socket->abort();
}

void ControlAsker::Ask(const Request& request, int timeoutMs) {
    if (m_socket) {
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_request = RequestLine(request);
    m_received.clear();
    m_socket = new QLocalSocket(this);
    // The handlers capture the socket they were made for and compare it with m_socket, so a late
    // event of an abandoned request cannot end the one that replaced it. A queued error can still
    // arrive after its socket was replaced.
    QLocalSocket* socket = m_socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        const QString peer = ForeignPeer(socket->socketDescriptor(), PeerSide::Client);
        if (peer.isEmpty()) {
            socket->write(m_request);
            return;
        }
        socket->abort();
        // A local connection is made inside connectToServer: the reply comes after Ask().
        QTimer::singleShot(0, this, [this, socket, peer] {
            if (socket == m_socket)
                Finish(ForbiddenReply(peer));
        });
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket != m_socket)
            return;
        // An answer may come in pieces, so they are gathered until a line end shows up; what
        // follows it is dropped.
        m_received += socket->readAll();
        const qsizetype end = m_received.indexOf('\n');
        if (end >= 0)
            Finish(ReplyFromLine(m_received.left(end)));
        else if (m_received.size() > 1024 * 1024)
            Finish(FailedReply(u"客户端的应答太长"_s));
    });
    connect(
        socket, &QLocalSocket::errorOccurred, this,
        [this, socket](QLocalSocket::LocalSocketError error) {
            if (socket != m_socket)
                return;
            if (NothingListens(error))
                Finish(NoClientReply(m_folder));
            else
                Finish(FailedReply(socket->errorString()));
        },
        // A folder without a client is told at once, inside connectToServer: the reply still
        // comes after Ask() has returned.
        Qt::QueuedConnection);
    // Started before connecting, so the limit spans the whole exchange. Starting it again also
    // discards the time left from an abandoned request.
    m_timeout->start(timeoutMs);
    const QString name = ControlServerName(m_folder);
    if (std::optional<Reply> refused = RefusalBeforeConnecting(m_folder, name)) {
        // Reported after Ask() has returned, as every other reply.
        QTimer::singleShot(0, socket, [this, socket, reply = *refused] {
            if (socket == m_socket)
                Finish(reply);
        });
        return;
    }
    socket->connectToServer(name);
}

bool ChannelListens(const QString& workingFolder) {
    const QString name = ControlServerName(workingFolder);
    if (name.isEmpty())
        return false;
    // The connection is dropped without a request, so the listener sees a peer that says nothing.
    QLocalSocket probe;
    probe.connectToServer(name);
    // A local connection is made or refused at once.
    const bool listens = probe.waitForConnected(200);
    probe.abort();
    return listens;
}

// Everything is reset before the signal goes out, so a slot may call Ask() again at once and finds
// Waiting() false. The socket is disconnected first, so that aborting it cannot call back into
// this object, and is deleted later because Finish may be running inside one of its own signals.
void ControlAsker::Finish(Reply reply) {
    m_timeout->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    Q_EMIT replied(reply);
}

} // namespace xy::control
