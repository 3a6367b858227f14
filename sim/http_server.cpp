/*
 * Serves one HTTP request per connection on the local machine. Bytes from a socket go into that
 * connection's parser, which gathers the head, checks it and then waits for the body; a complete
 * request goes to the handler and a bad one is answered with the parser's status. Every answer
 * closes the connection. The map from socket to Connection is the shared state: Drop removes the
 * entry first, so closing by timer, peer or shutdown can overlap without releasing anything twice.
 */
#include "sim/http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace xy::sim::detail {

namespace {

constexpr int kIdleMs = 30'000;         // a connection without a complete request
constexpr int kNeverAnswerMs = 600'000; // how long a scripted "never answer" keeps it open

// Accepts a non-empty run of visible ASCII characters without separators, as HTTP requires for
// methods and header names.
bool IsToken(const QByteArray& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || QByteArray("()<>@,;:\\\"/[]?={}").contains(c)) {
            return false;
        }
    }
    return true;
}

QByteArray PercentDecode(QByteArray text, bool plusIsBlank) {
    if (plusIsBlank) {
        // Must come before the percent decoding: "a%2Bb+c" becomes "a+b c", while the other order
        // would turn the encoded plus into a blank too.
        text.replace('+', ' ');
    }
    return QByteArray::fromPercentEncoding(text);
}

// The first pair with the name wins. Names are decoded before they are compared, and a name
// without "=" gives an empty result, just like a missing one.
QByteArray ValueOf(const QByteArray& pairs, const QByteArray& key, bool plusIsBlank) {
    for (const QByteArray& pair : pairs.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = PercentDecode(eq < 0 ? pair : pair.left(eq), plusIsBlank);
        if (name == key) {
            return eq < 0 ? QByteArray() : PercentDecode(pair.mid(eq + 1), plusIsBlank);
        }
    }
    return {};
}

} // namespace

// --- parser -------------------------------------------------------------------------------------

HttpRequestParser::Result HttpRequestParser::Fail(int status, const QString& why) {
    m_errorStatus = status;
    m_errorText = why;
    return Result::Bad;
}

// May be called with pieces of any size. After an error it keeps returning Bad; after Complete the
// caller must stop, because the head is not parsed a second time.
HttpRequestParser::Result HttpRequestParser::Feed(const QByteArray& bytes) {
    if (m_errorStatus != 0) {
        return Result::Bad;
    }
    m_buffer.append(bytes);
    if (!m_headDone) {
        // The head ends with an empty line; bare LF line ends are accepted as well.
        qsizetype end = m_buffer.indexOf("\r\n\r\n");
        qsizetype skip = 4;
        const qsizetype lfEnd = m_buffer.indexOf("\n\n");
        // The earlier of the two endings counts, so an empty line within a body that has already
        // arrived is not taken for the end of a CRLF head.
        if (lfEnd >= 0 && (end < 0 || lfEnd < end)) {
            end = lfEnd;
            skip = 2;
        }
        if (end < 0) {
            // Limits the buffer while no end is in sight; the check below covers a long head that
            // arrives together with its end.
            if (m_buffer.size() > kMaxHead) {
                return Fail(431, QStringLiteral("request head longer than %1 bytes").arg(kMaxHead));
            }
            return Result::NeedMore;
        }
        if (end > kMaxHead) {
            return Fail(431, QStringLiteral("request head longer than %1 bytes").arg(kMaxHead));
        }
        const Result head = ParseHead(m_buffer.left(end));
        if (head == Result::Bad) {
            return head;
        }
        // What remains is the beginning of the body, which may have come in the same read.
        m_buffer.remove(0, end + skip);
        m_headDone = true;
    }
    // With a Content-Length of 10 and 4 bytes buffered, this waits for 6 more.
    if (m_buffer.size() < m_bodyLength) {
        return Result::NeedMore;
    }
    m_request.body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    return Result::Complete;
}

// Fills in the request and the body length. NeedMore at the end means that the head is accepted;
// Feed tests the result for Bad alone.
HttpRequestParser::Result HttpRequestParser::ParseHead(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    // Removing the carriage return makes both kinds of line end look the same to the checks below.
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    // Tolerate empty lines before the request line (RFC 9112 2.2).
    while (!lines.isEmpty() && lines.front().isEmpty()) {
        lines.removeFirst();
    }
    if (lines.isEmpty()) {
        return Fail(400, QStringLiteral("no request line"));
    }
    const QList<QByteArray> parts = lines.front().split(' ');
    // Splitting at single blanks makes a doubled blank yield an empty fourth part, so such a line
    // is refused.
    if (parts.size() != 3 || !IsToken(parts[0]) || parts[1].isEmpty()) {
        return Fail(400, QStringLiteral("malformed request line"));
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        return Fail(
            505,
            QStringLiteral("unsupported version %1").arg(QString::fromLatin1(parts[2].left(16))));
    }
    m_request.method = parts[0];
    m_request.target = parts[1];
    if (!m_request.target.startsWith('/')) {
        // Absolute form: keep its path and query.
        const QUrl url(QString::fromLatin1(m_request.target));
        if (!url.isValid() || url.scheme() != QLatin1String("http")) {
            return Fail(400, QStringLiteral("malformed request target"));
        }
        // An absolute target with path /a and query b=1 is stored as "/a?b=1", so handlers see one
        // form.
        m_request.target = url.path(QUrl::FullyEncoded).toLatin1();
        if (m_request.target.isEmpty()) {
            m_request.target = "/";
        }
        if (url.hasQuery()) {
            m_request.target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        }
    }
    const qsizetype query = m_request.target.indexOf('?');
    // The query stays in target, where QueryValue looks for it.
    m_request.path = query < 0 ? m_request.target : m_request.target.left(query);

    bool haveLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith(' ') || line.startsWith('\t')) {
            return Fail(400, QStringLiteral("folded header lines are not accepted"));
        }
        const qsizetype colon = line.indexOf(':');
        // A blank before the colon fails here too, since a token holds no blanks.
        if (colon <= 0 || !IsToken(line.left(colon))) {
            return Fail(400, QStringLiteral("malformed header line"));
        }
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        m_request.headers.append(QPair<QByteArray, QByteArray>(name, value));
        // The body's end is found by Content-Length alone, so a chunked body could not be
        // delimited.
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            return Fail(501, QStringLiteral("transfer codings are not supported"));
        }
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = !value.isEmpty();
            // Digits are checked by hand because toLongLong also accepts a sign, as in "+5".
            for (char c : value) {
                ok = ok && c >= '0' && c <= '9';
            }
            // At most 12 digits fit easily into a qlonglong; longer values become -1 and are
            // refused below.
            const qlonglong length = ok && value.size() <= 12 ? value.toLongLong(&ok) : -1;
            if (!ok || length < 0) {
                return Fail(400, QStringLiteral("malformed Content-Length"));
            }
            // A repeated header with the same number is accepted. With two different numbers it
            // would be unclear where the body ends.
            if (haveLength && length != m_bodyLength) {
                return Fail(400, QStringLiteral("conflicting Content-Length headers"));
            }
            if (length > kMaxBody) {
                return Fail(413, QStringLiteral("body longer than %1 bytes").arg(kMaxBody));
            }
            haveLength = true;
            m_bodyLength = static_cast<qsizetype>(length);
        }
    }
    return Result::NeedMore;
}

// Ignores case in the name and takes the first match; an absent header and an empty one both give
// an empty result.
QByteArray HeaderValue(const WebRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Searches all Cookie headers, comparing cookie names with case.
QByteArray CookieValue(const WebRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers) {
        if (key.compare("Cookie", Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const QByteArray& cookie : value.split(';')) {
            const QByteArray trimmed = cookie.trimmed();
            const qsizetype eq = trimmed.indexOf('=');
            // Splits at the first "=" alone, so "a=b=c" gives "b=c" for a. An entry without a name
            // is passed over, and the value is not decoded.
            if (eq > 0 && trimmed.left(eq) == name) {
                return trimmed.mid(eq + 1);
            }
        }
    }
    return {};
}

// A plus sign stays a plus here, while FormValue turns it into a blank: "k=a+b" gives "a+b" from a
// query and "a b" from a form.
QByteArray QueryValue(const QByteArray& target, const QByteArray& key) {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? QByteArray() : ValueOf(target.mid(query + 1), key, false);
}

QByteArray FormValue(const QByteArray& body, const QByteArray& key) {
    return ValueOf(body, key, true);
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

// --- server -------------------------------------------------------------------------------------

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::OnNewConnection);
}

HttpServer::~HttpServer() {
    CloseAll();
}

bool HttpServer::Listen(std::uint16_t port, QString* error) {
    // Bound to the loopback address, so other machines cannot connect. Port 0 lets the system
    // choose, and Port() then tells the number.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        if (error) {
            *error = QStringLiteral("web port %1: %2").arg(port).arg(m_server->errorString());
        }
        return false;
    }
    return true;
}

std::uint16_t HttpServer::Port() const {
    return m_server->serverPort();
}

void HttpServer::CloseAll() {
    m_server->close();
    // Works on a copy of the keys, because Drop removes entries from the map during the loop.
    const auto sockets = m_connections.keys();
    for (QTcpSocket* socket : sockets) {
        Drop(socket, true);
    }
}

void HttpServer::OnNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection = new Connection;
        // A child of the socket, so it is deleted along with it. Incoming bytes do not restart it:
        // the whole request has to arrive within 30 seconds of connecting.
        connection->idle = new QTimer(socket);
        connection->idle->setSingleShot(true);
        connect(connection->idle, &QTimer::timeout, socket, [this, socket] { Drop(socket); });
        connection->idle->start(kIdleMs);
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
        // Bytes may have arrived before readyRead was connected, and no further signal need come
        // for them.
        OnReadyRead(socket);
    }
}

void HttpServer::OnReadyRead(QTcpSocket* socket) {
    Connection* connection = m_connections.value(socket);
    if (!connection) {
        return;
    }
    // Read even after an answer, so that surplus bytes do not pile up in the socket.
    const QByteArray bytes = socket->readAll();
    if (connection->answered || bytes.isEmpty()) {
        return; // one request per connection; anything after it is ignored
    }
    switch (connection->parser.Feed(bytes)) {
    case HttpRequestParser::Result::NeedMore:
        return;
    case HttpRequestParser::Result::Bad: {
        const int status = connection->parser.ErrorStatus();
        // The handler is not called for a bad request, so this signal is how the owner learns of
        // it.
        Q_EMIT BadRequest(connection->parser.ErrorText());
        connection->answered = true;
        WebAnswer answer;
        answer.status = status;
        answer.headers.append(
            QPair<QByteArray, QByteArray>("Content-Type", "text/plain; charset=utf-8"));
        answer.body = connection->parser.ErrorText().toUtf8() + '\n';
        // The empty method is not HEAD, so the error text is sent as the body.
        Answer(socket, answer, QByteArray());
        return;
    }
    case HttpRequestParser::Result::Complete: {
        // Set before the handler runs, so bytes that arrive meanwhile cannot start a second
        // request.
        connection->answered = true;
        WebRequest request = connection->parser.Request();
        request.received = Clock::now();
        const WebAnswer answer = m_handler(request);
        if (answer.neverAnswer) {
            // Restarting the same timer replaces the 30 seconds with 10 minutes, after which the
            // connection is dropped without an answer.
            connection->idle->start(kNeverAnswerMs);
            return;
        }
        Answer(socket, answer, request.method);
        return;
    }
    }
}

void HttpServer::Answer(QTcpSocket* socket, const WebAnswer& answer, const QByteArray& method) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      ReasonPhrase(answer.status) + "\r\n";
    bool haveType = false;
    for (const auto& [name, value] : answer.headers) {
        head += name + ": " + value + "\r\n";
        haveType = haveType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // A body without a type from the handler is labelled as plain bytes; an empty body gets no
    // type.
    if (!haveType && !answer.body.isEmpty()) {
        head += "Content-Type: application/octet-stream\r\n";
    }
    // Computed from the body here, so handlers should not add this header themselves. For HEAD it
    // still gives the size of the body that is left out.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Connection: close\r\nServer: xingye-sim\r\n\r\n";
    socket->write(head);
    if (method != "HEAD") {
        socket->write(answer.body);
    }
    socket->flush();
    socket->disconnectFromHost(); // after the bytes are written
}

// Ends a connection at once and discards unsent bytes, unlike the orderly close in Answer.
void HttpServer::Drop(QTcpSocket* socket, bool now) {
    // Taking the entry out makes any later call for this socket return early.
    Connection* connection = m_connections.take(socket);
    if (!connection) {
        return;
    }
    delete connection;
    // Done before abort, which can emit disconnected and would otherwise call back into this
    // object.
    socket->disconnect(this);
    socket->abort();
    if (now) {
        delete socket; // shutting down: no event loop may be left to delete it later
    } else {
        // Drop may be running inside a signal of this socket or of its timer, so the sender has to
        // outlive the call.
        socket->deleteLater();
    }
}

} // namespace xy::sim::detail
