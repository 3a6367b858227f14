/*
 * Sends one request line to the client of a working folder and turns the first line that comes
 * back into a Reply. The free Ask() blocks on a local socket until it has that line, while
 * ControlAsker does the same through socket signals and a timer, ending each way in Finish(). Both
 * find the socket by ControlServerName and hand the answer to ReplyFromLine. In ControlAsker a
 * non-null m_socket means a request is under way, so each handler compares its own socket with it
 * first.
 */
#include "control_client.h"

#include "control/control_address.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// A missing socket and one that nobody accepts on both mean no client; other errors become Failed.
bool NothingListens(QLocalSocket::LocalSocketError error) {
    return error == QLocalSocket::ServerNotFoundError ||
           error == QLocalSocket::ConnectionRefusedError;
}

Reply NoClient(const QString& folder) {
    return {Reply::Outcome::NoClient, {}, u"no client runs in "_s + folder};
}

Reply Failed(const QString& why) {
    return {Reply::Outcome::Failed, {}, why};
}

} // namespace

// Only the JSON form is checked here: [1] parses but is no object, so it fails.
Reply ReplyFromLine(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Failed(u"the answer is not a JSON object"_s);
    return {Reply::Outcome::Answered, document.object(), {}};
}

Reply Ask(const QString& workingFolder, const Request& request, int timeoutMs) {
    // One deadline covers connecting and reading: if connecting takes 200 of 5000 ms, 4800 are
    // left for the answer.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(ControlServerName(workingFolder));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return NothingListens(socket.error()) ? NoClient(workingFolder)
                                              : Failed(socket.errorString());
    socket.write(RequestLine(request));
    QByteArray received;
    while (!received.contains('\n')) {
        // waitForReadyRead waits for new bytes only, so bytes already buffered are read without
        // waiting.
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return Failed(deadline.hasExpired() ? u"no answer in time"_s
                                                : u"the client closed the channel"_s);
        received += socket.readAll();
        if (received.size() > 1024 * 1024)
            return Failed(u"the answer is too long"_s);
    }
    socket.disconnectFromServer();
    return ReplyFromLine(received.left(received.indexOf('\n')));
}

ControlAsker::ControlAsker(QString workingFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(workingFolder)), m_timeout(new QTimer(this)) {
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] { Finish(Failed(u"no answer in time"_s)); });
}

ControlAsker::~ControlAsker() {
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
    QLocalSocket* socket = m_socket;
    // The handlers are attached before connectToServer, which may connect or fail within the call.
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (socket == m_socket)
            socket->write(m_request);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket != m_socket)
            return;
        m_received += socket->readAll();
        const qsizetype end = m_received.indexOf('\n');
        if (end >= 0)
            Finish(ReplyFromLine(m_received.left(end)));
        else if (m_received.size() > 1024 * 1024)
            Finish(Failed(u"the answer is too long"_s));
    });
    connect(
        socket, &QLocalSocket::errorOccurred, this,
        [this, socket](QLocalSocket::LocalSocketError error) {
            // A queued error can arrive after its socket was finished or replaced; it must not end
            // the newer request.
            if (socket != m_socket)
                return;
            if (NothingListens(error))
                Finish(NoClient(m_folder));
            else
                Finish(Failed(socket->errorString()));
        },
        // A folder without a client is told at once, inside connectToServer: the reply still
        // comes after Ask() has returned.
        Qt::QueuedConnection);
    // Restarting the timer also cancels the time limit of an abandoned request.
    m_timeout->start(timeoutMs);
    socket->connectToServer(ControlServerName(m_folder));
}

void ControlAsker::Finish(Reply reply) {
    m_timeout->stop();
    if (m_socket) {
        // Disconnected first, so that abort() cannot call back into the handlers.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Emitted last, with m_socket already null, so a slot may call Ask() again at once.
    Q_EMIT replied(reply);
}

} // namespace xy::control
