#pragma once

// The page's live view over a WebSocket (/ws/accounts), so that a change reaches an open page
// within a second instead of the page asking again and again. A socket is let in only when its
// opening request passes the fleet's gate as a change would (the token as the cookie or a bearer
// token, and the page's own Origin); any other is closed before a word is sent. Then:
//   → {"type":"accounts","accounts":[…]}            every account at once
//   → {"type":"changed","accounts":[…],"removed":[…]} the accounts that changed since (4 a second)
//   ← {"watch":"NAME"}                                 follow that account's status log
//   → {"type":"log","name":…,"lines":[…],"reset":true|false}
// A viewer that does not read what it is sent is closed once a megabyte waits for it.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class QAbstractHttpServer;
class QWebSocket;

namespace xy::fleet {

class FleetSupervisor;
class RequestGate;

class AccountFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 250;
    static constexpr int kMostViewers = 32;
    static constexpr int kLogLinesAtFirst = 200;
    static constexpr qint64 kMostWaitingBytes = 1 << 20;

    AccountFeed(QAbstractHttpServer* server, FleetSupervisor* supervisor, RequestGate* gate);
    ~AccountFeed() override;

    int Viewers() const { return static_cast<int>(m_viewers.size()); }

private:
    struct Viewer;

    void OnNewConnection(QAbstractHttpServer* server);
    bool Admits(const QWebSocket& socket);
    void OnMessage(Viewer* viewer, const QString& message);
    void Drop(Viewer* viewer);
    void Tick();
    void SendChanges();
    void SendLogs();
    void Send(Viewer& viewer, const QByteArray& message);

    FleetSupervisor* m_supervisor;
    RequestGate* m_gate;
    std::vector<std::unique_ptr<Viewer>> m_viewers;
    QHash<QString, QByteArray> m_sent; // each account as last sent, by its folder's name
    QSet<QString> m_dirty;             // folders whose row or supervision changed
    int m_ticksSinceFullLook = 0;
    QTimer m_tick;
};

} // namespace xy::fleet
