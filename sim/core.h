#pragma once

// The simulator's working part: the web server and the zone server with their shared state and
// record. Lives on one thread (the caller's or a thread of its own); the facade Simulator reaches
// it through the thread-safe State and Record and runs everything else on its thread.

#include "sim/pause_figures.h"
#include "sim/record.h"
#include "sim/state.h"
#include "sim/web_site.h"
#include "sim/zone_rules.h"

#include <QMap>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

class QTcpServer;
class QTcpSocket;

namespace xy::sim::detail {

class HttpServer;
class ReplayConnection;
class ZoneConnection;
class ZoneListener;
class ZoneThreads;
struct ZoneContext;

class Core : public QObject {
    Q_OBJECT
public:
    Core(const SimulatorOptions& options, World world);
    ~Core() override;

    // On the core's thread.
    bool Listen(QString* error);
    void Shutdown();
    void SendWrites(const QList<QByteArray>& writes, int gapMs, int connection);
    void CloseZoneConnection(int connection);
    // The account logged in on the connection (-1: the newest open one); the first account when
    // none is.
    std::uint32_t PrefixOf(int connection) const;

    // From any thread.
    std::uint16_t WebPort() const { return m_webPort.load(); }
    std::uint16_t ZonePort() const { return m_zonePort.load(); }
    void SetReplyHook(ReplyHook hook);
    void SetWebHook(WebHook hook);
    void Log(const QString& line);

    State state;
    Record record;
    PauseFigures pauses;

Q_SIGNALS:
    void FrameReceived(quint32 command, int connection);
    void WebRequestReceived(const QByteArray& path);
    void EventLogged(const QString& line);

private:
    WebAnswer HandleWeb(const WebRequest& request);
    void OnZoneConnection();
    ZoneContext MakeZoneContext();
    void OnZoneConnectionClosed(int closed);
    void StartReplay(QTcpSocket* socket);
    ZoneConnection* Find(int connection) const;
    void OnBattleEnded(const ZoneSession& session);

    WebSite m_site;
    ZoneRules m_rules;
    HttpServer* m_http = nullptr;
    ZoneListener* m_zone = nullptr;
    std::unique_ptr<ZoneThreads> m_zoneThreads; // --zone-threads above 1
    QMap<int, ZoneConnection*> m_connections;
    QMap<int, ReplayConnection*> m_replays;
    int m_replaysStarted = 0; // the record's connections handed out
    int m_nextConnection = 1;
    std::atomic<std::uint16_t> m_webPort{0};
    std::atomic<std::uint16_t> m_zonePort{0};
    mutable std::mutex m_hookMutex;
    ReplyHook m_replyHook;
    WebHook m_webHook;
};

} // namespace xy::sim::detail
