#pragma once

// The control channel's listening side, in a running client: a local socket that only the user
// may open, answering each peer's request lines in order on the thread it lives on (the window
// thread in the client). A peer that runs as another user is cut off unanswered. Nothing here
// ever waits for a peer: reading and writing follow the socket's signals, a peer that sends a
// line without end is answered once and its line dropped, one that stops reading is cut off once
// its unread answers pile up, and one that sends no whole line for a minute is cut off. A busy
// peer is answered a few lines at a time, so that it never holds up the others, and a full table
// makes room for a newcomer by cutting off the peer that has gone longest without a whole line.
// With no peer connected the server costs no timer and no wake-up.
//
// A peer that asks to "watch" is answered with the status now and then sent it again whenever it
// changes (control/status_watch.h), looked for on one timer for all watchers, which runs only
// while someone watches. A watcher need not speak again: it is not cut off for its silence, only
// once it stops reading (its unread lines pile up as any peer's answers do).
//
//   ControlServer server(folder, [&](const Request& r) { return Answer(r); });
//   if (!server.Listen(&error)) ...

#include "control/control_protocol.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QTimer;

namespace xy::control {

class ControlServer : public QObject {
    Q_OBJECT
public:
    // The answer to a valid request. It must not destroy the server; what should happen after the
    // answer is on its way (ending the program) is queued.
    using Answerer = std::function<QJsonObject(const Request&)>;

    static constexpr int kMostPeers = 16;
    static constexpr int kIdleMs = 60'000;
    static constexpr int kLinesPerTurn = 16; // lines of one peer answered before the others'
    static constexpr qint64 kMostUnanswered = 64 * 1024; // answers a peer has not read

    ControlServer(const QString& workingFolder, Answerer answerer, QObject* parent = nullptr);
    ~ControlServer() override;

    // Starts listening. A socket file left by a client that ended without removing it (or a link
    // in its place) is removed first; one on which another client answers, or one of another
    // user, is left alone (false, with the reason).
    bool Listen(QString* error = nullptr);
    bool IsListening() const;
    // How long a peer may go without a whole line before it is cut off (tests shorten it).
    void SetIdleMs(int ms) { m_idleMs = ms; }
    // How often watchers' status is looked at, and the longest gap between their lines.
    void SetWatchTimes(int checkMs, int beatMs);
    // Answers "watch" as a request it does not know, as clients before it did (tests).
    void SetWatchRefused(bool refused) { m_watchRefused = refused; }
    // Something a watcher sees may have changed: it is looked at now rather than at the next check.
    void StatusChanged();
    const QString& Name() const { return m_name; }
    int PeerCount() const { return static_cast<int>(m_peers.size()); }

Q_SIGNALS:
    // A peer was cut off (tests).
    void peerDropped(const QString& why);

private:
    class Peer;
    void OnNewConnection();
    void WatchStarted();
    void CheckWatchers();

    QString m_name;
    Answerer m_answerer;
    QLocalServer* m_server;
    QList<Peer*> m_peers;
    int m_idleMs = kIdleMs;
    QTimer* m_watchTimer;
    int m_beatMs;
    bool m_watchRefused = false;
    QElapsedTimer m_clock;
};

} // namespace xy::control
