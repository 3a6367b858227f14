#pragma once

// The page's live view over a WebSocket (/ws/accounts), so that a change reaches an open page
// within a second instead of the page asking again and again. A socket comes in only through the
// fleet's WebSocketDoor, once its opening request has passed the gate as a change would (the
// token as the cookie or a bearer token, and the page's own Origin; FleetPage admits it). Then:
//   → {"type":"accounts","accounts":[…]}            every account at once
//   → {"type":"changed","accounts":[…],"removed":[…]} the accounts that changed since (4 a second)
//   ← {"watch":"NAME"}                                 follow that account's status log
//   → {"type":"log","name":…,"lines":[…],"reset":true|false}
// A viewer that does not read what it is sent is closed once a megabyte waits for it; a ping
// every 15 s keeps a quiet one from counting as idle.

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

class AccountFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 250;
    static constexpr int kMostViewers = 32;
    static constexpr int kLogLinesAtFirst = 200;
    static constexpr qint64 kMostWaitingBytes = 1 << 20;

    static constexpr int kPingMs = 15'000;
    static constexpr char kPath[] = "/ws/accounts";

    AccountFeed(QAbstractHttpServer* server, FleetSupervisor* supervisor);
    ~AccountFeed() override;

    int Viewers() const { return static_cast<int>(m_viewers.size()); }

private:
    struct Viewer;

    void Take(std::unique_ptr<QWebSocket> socket);
    void OnMessage(Viewer* viewer, const QString& message);
    void Drop(Viewer* viewer);
    void Tick();
    void SendChanges();
    void SendLogs();
    void Send(Viewer& viewer, const QByteArray& message);

    FleetSupervisor* m_supervisor;
    std::vector<std::unique_ptr<Viewer>> m_viewers;
    QHash<QString, QByteArray> m_sent; // each account as last sent, by its folder's name
    QSet<QString> m_dirty;             // folders whose row or supervision changed
    int m_ticksSinceFullLook = 0;
    QTimer m_tick;
    QTimer m_ping;
};

} // namespace xy::fleet
