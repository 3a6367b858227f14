#pragma once

// A small HTTP/1.1 server over QTcpServer: one request per connection (every answer carries
// "Connection: close"), a careful request parser (request line, headers, Content-Length body) with
// limits, and a handler that turns a request into an answer.

#include "sim/sim_types.h"

#include <QHash>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace xy::sim::detail {

// Incremental parser of one request.
class HttpRequestParser {
public:
    static constexpr qsizetype kMaxHead = 16 * 1024;
    static constexpr qsizetype kMaxBody = 1024 * 1024;

    enum class Result { NeedMore, Complete, Bad };

    Result Feed(const QByteArray& bytes);
    const WebRequest& Request() const { return m_request; }
    int ErrorStatus() const { return m_errorStatus; } // 400, 413, 431, 501, 505 when Bad
    QString ErrorText() const { return m_errorText; }

private:
    Result Fail(int status, const QString& why);
    Result ParseHead(const QByteArray& head);

    QByteArray m_buffer;
    bool m_headDone = false;
    qsizetype m_bodyLength = 0;
    WebRequest m_request;
    int m_errorStatus = 0;
    QString m_errorText;
};

// The header value of a request (first one, case-insensitive name); empty when absent.
QByteArray HeaderValue(const WebRequest& request, const QByteArray& name);
// The value of one cookie of the Cookie header(s); empty when absent.
QByteArray CookieValue(const WebRequest& request, const QByteArray& name);
// Query parameters of the target, percent-decoded.
QByteArray QueryValue(const QByteArray& target, const QByteArray& key);
// Form fields of an application/x-www-form-urlencoded body, percent-decoded ("+" is a blank).
QByteArray FormValue(const QByteArray& body, const QByteArray& key);
const char* ReasonPhrase(int status);

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<WebAnswer(const WebRequest&)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    bool Listen(std::uint16_t port, QString* error);
    std::uint16_t Port() const;
    void CloseAll();

Q_SIGNALS:
    void BadRequest(const QString& why);

private:
    struct Connection {
        HttpRequestParser parser;
        QTimer* idle = nullptr;
        bool answered = false;
    };

    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const WebAnswer& answer, const QByteArray& method);
    void Drop(QTcpSocket* socket, bool now = false);

    Handler m_handler;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Connection*> m_connections;
};

} // namespace xy::sim::detail
