#pragma once

// The asking side of the control channel: one request on a connection of its own, answered by the
// client running in a working folder. Ask() waits for the answer (for command-line programs);
// ControlAsker asks without waiting and reports by signal (for windows). Neither speaks to a
// channel of another user: its socket file and the other end of the connection must be the
// user's own.

#include "control/control_protocol.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <optional>

class QTimer;

namespace xy::control {

struct Reply {
    enum class Outcome {
        Answered,   // answer holds the client's answer (which may say "ok": false)
        NoClient,   // nothing listens in that folder
        NotAFolder, // the path is a file, not a folder
        Forbidden,  // the channel belongs to another user (error says whose): not asked
        Failed,     // the client did not answer in time, or not in its language
    };
    Outcome outcome = Outcome::Failed;
    QJsonObject answer;
    QString error;      // why, when not answered
    QString owner = {}; // Forbidden: whose the channel is ("user nobody (uid 65534)", a link)
};

inline constexpr int kAnswerTimeoutMs = 5000;

Reply Ask(const QString& workingFolder, const Request& request, int timeoutMs = kAnswerTimeoutMs);

class ControlAsker : public QObject {
    Q_OBJECT
public:
    explicit ControlAsker(QString workingFolder, QObject* parent = nullptr);
    ~ControlAsker() override;

    // Asks on a new connection; one still waiting is abandoned.
    void Ask(const Request& request, int timeoutMs = kAnswerTimeoutMs);
    bool Waiting() const { return m_socket != nullptr; }
    const QString& Folder() const { return m_folder; }

Q_SIGNALS:
    void replied(const xy::control::Reply& reply);

private:
    void Finish(Reply reply);

    QString m_folder;
    QByteArray m_request;
    QByteArray m_received;
    QLocalSocket* m_socket = nullptr;
    QTimer* m_timeout;
};

// What keeps a folder's channel (named name) from being asked at all: the path is a file, it has
// no socket name, or the socket file is another user's.
std::optional<Reply> RefusalBeforeConnecting(const QString& workingFolder, const QString& name);
Reply NoClientReply(const QString& workingFolder);
Reply FailedReply(const QString& why);
Reply ForbiddenReply(const QString& owner);
// Whether a connection's error says nobody listens (rather than that the listener failed).
bool NothingListens(QLocalSocket::LocalSocketError error);

// The reply to one answer line (without its line end).
Reply ReplyFromLine(const QByteArray& line);

// Whether a client listens in the folder now (a local connection is made or refused at once).
bool ChannelListens(const QString& workingFolder);

} // namespace xy::control

Q_DECLARE_METATYPE(xy::control::Reply)
