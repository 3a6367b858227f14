#pragma once

// The watching side of the control channel: one kept connection to the client of a working
// folder, on which it asks to "watch" and is then sent the client's status whenever it changes
// (control/status_watch.h), instead of asking once a second on a new connection each time. It
// never waits: every status line, and why none comes, is reported by signal. A client that does
// not know "watch" (one from before it) is told by refused(), and is then to be asked as before
// (ControlAsker). As ControlAsker, it never speaks to a channel of another user.
//
//   StatusWatcher watcher(folder);
//   connect(&watcher, &StatusWatcher::replied, ...);
//   watcher.Start(2500);   // again whenever !watcher.Active(), e.g. once a second

#include "control/control_client.h"
#include "control/status_watch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalSocket;
class QTimer;

namespace xy::control {

class StatusWatcher : public QObject {
    Q_OBJECT
public:
    explicit StatusWatcher(QString workingFolder, QObject* parent = nullptr);
    ~StatusWatcher() override;

    // Connects and asks to watch, unless it watches already. The first line is awaited at most
    // answerTimeoutMs, each next one a beat longer; a client late with it is reported as not
    // answering (Failed) and still watched.
    void Start(int answerTimeoutMs, int beatMs = kWatchBeatMs);
    // Whether a connection is kept (or being made); once it ends, Start() makes a new one.
    bool Active() const { return m_socket != nullptr || m_fd >= 0; }
    void Stop();
    const QString& Folder() const { return m_folder; }

Q_SIGNALS:
    // Each status line the client sends, or why it cannot be watched (no client, not a folder,
    // another user's channel, no answer in time, an answer not in the channel's language).
    void replied(const xy::control::Reply& reply);
    // The client answered "watch" as a request it does not know: ask it instead.
    void refused();

private:
    void OnConnected();
    void OnReadyRead();
    void OnReadable();
    void TakeLines();
    bool HandOver();
    void OnError(QLocalSocket* socket, QLocalSocket::LocalSocketError error);
    void Report(const Reply& reply);

    QString m_folder;
    QLocalSocket* m_socket = nullptr; // while connecting, or where there is no WatchPoll
    int m_fd = -1;                    // the connection once handed to the thread's WatchPoll
    QTimer* m_late;
    QByteArray m_received;
    int m_answerTimeoutMs = 0;
    int m_beatMs = kWatchBeatMs;
    bool m_answered = false; // a first line has come on this connection
};

} // namespace xy::control
