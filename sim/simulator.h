#pragma once

// xy::sim::Simulator — a real peer on 127.0.0.1 that plays the game servers' side: the operator's
// login page, the game site, the web API, the resource server, the maker's update files (one HTTP
// port) and a game zone server behind its gateway (one TCP port). The client talks to it through
// the config.ini that ClientConfigIni() returns and cannot tell it from the real servers.
//
// Use in a test:
//     xy::sim::Simulator sim({.warehousePets = 120});
//     ASSERT_TRUE(sim.Start());          // or StartInThread() when the test blocks its thread
//     ... drive the client or a plain socket ...
//     auto frame = sim.WaitForFrame(0x000B0069, 5000);
//
// Every public member is safe to call from any thread. The record keeps everything the zone side
// received and sent and every HTTP request, with steady_clock time stamps.

#include "sim/sim_types.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace xy::sim {

namespace detail {
class Core;
}

class Simulator : public QObject {
    Q_OBJECT
public:
    explicit Simulator(SimulatorOptions options = {}, QObject* parent = nullptr);
    ~Simulator() override;

    // Listens on 127.0.0.1 and serves on the calling thread's event loop.
    bool Start();
    // Listens and serves on a thread of its own (for tests whose thread blocks).
    bool StartInThread();
    void Stop();
    bool IsRunning() const;
    QString ErrorText() const; // why Start failed

    const SimulatorOptions& Options() const { return m_options; }
    std::uint16_t WebPort() const;
    std::uint16_t ZonePort() const;
    QString WebBase() const;      // "http://127.0.0.1:PORT"
    QString WebHostPort() const;  // "127.0.0.1:PORT"
    QString LoginPageUrl() const; // the operator's login page as the client builds it
    QString LandingPageUrl() const;
    QString
    ZoneConnectionText(int zoneNumber) const; // "000"+zone field+"111"+host+"222"+"08BE"+"333"
    // The client's config.ini ([services] with every key of the client's settings).
    QString ClientConfigIni() const;
    bool WriteClientConfig(const QString& path) const;
    // Signs the account in (empty: the first one) and writes into folder the sign-in.cookies a
    // desktop sign-in with 记住我 would have left there (sim/sign_in_file.h). After Start().
    bool WriteSignIn(const QString& folder, const QString& account = {}, QString* why = nullptr);

    // The accounts served, as decimal texts: the one account, or 100001 … 100000+accounts.
    QStringList Accounts() const;
    // The world as it stands now (a copy): of the first account, or of the account given.
    World WorldState() const;
    World WorldState(const QString& account) const;
    // The last key that login2 issued to the first account or to the account given (raw text;
    // its hex is the login packet's key). Never print.
    QByteArray LastLoginKey() const;
    QByteArray LastLoginKey(const QString& account) const;
    QByteArray SessionCookieValue() const; // of the last sign-in; empty before one
    // Every cookie value the web side has set so far (never print): what no log may show.
    QList<QByteArray> CookieValuesSet() const;

    // --- record -------------------------------------------------------------------------------
    std::vector<ZoneFrame> Frames() const;
    std::vector<ZoneFrame> FramesWithCommand(std::uint32_t command) const;
    std::size_t FrameCount() const;
    std::vector<ZoneWrite> Writes() const;
    std::vector<ZoneConnectionInfo> Connections() const;
    QByteArray LastPreface() const;
    std::vector<WebRequest> WebRequests() const;
    int WebCallCount(const QByteArray& path) const; // requests whose path (no query) equals
    int BattlesEnded() const; // of all accounts, since the record was last cleared
    int BattlesEnded(const QString& account) const; // of one account, since the start
    // Accounts that sent a battle message within the last `within`: those playing now.
    int AccountsPlaying(std::chrono::milliseconds within) const;
    QStringList EventLog() const; // readable lines (never a key or a cookie)
    void ClearRecord();

    // The first frame with this command at or after record index fromIndex, waiting up to timeoutMs
    // while the calling thread's events are processed. command 0 matches any frame.
    std::optional<ZoneFrame> WaitForFrame(std::uint32_t command, int timeoutMs,
                                          std::size_t fromIndex = 0);
    // Waits until count frames with this command are in the record.
    bool WaitForFrameCount(std::uint32_t command, std::size_t count, int timeoutMs);
    // Waits until the zone side has made count writes whose first frame has this command.
    bool WaitForWriteCount(std::uint32_t command, std::size_t count, int timeoutMs);
    // Waits for any predicate over the simulator, processing events meanwhile.
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

    // Writes the record as a readable hex log (login keys masked).
    bool WriteHexLog(const QString& path) const;
    // How late the clients' scripted battle pauses ended, per account (see PauseFigures::Table).
    QByteArray PauseFiguresText() const;
    bool WritePauseFigures(const QString& path) const;

    // --- scripting for tests ------------------------------------------------------------------
    // Hooks run on the simulator's thread (the caller's, or its own after StartInThread).
    void SetReplyHook(ReplyHook hook); // empty function: none
    void SetWebHook(WebHook hook);
    // Sends bytes in one write to a zone connection (-1: the newest open one). Bytes need not be
    // a frame.
    void SendRaw(const QByteArray& bytes, int connection = -1);
    // Sends several writes with a pause between them.
    void SendWrites(const QList<QByteArray>& writes, int gapMs, int connection = -1);
    // A frame from the zone side with the connection's session prefix.
    void SendFrame(std::uint32_t command, const QByteArray& payload, std::uint32_t leadWord = 0,
                   int connection = -1);
    void CloseZoneConnection(int connection = -1);
    // Replaces every account's world (takes effect for the next answer).
    void SetWorld(const World& world);
    // The next mini-game award call is answered with a failure and claims nothing.
    void FailNextAward();
    // The next count zone logins are refused: the server closes the connection without a reply.
    void RefuseNextZoneLogins(int count);
    // Every web session signed in so far expires: login2 answers them with an empty body.
    void ExpireWebSession();
    // What later zone logins are answered with (the option's value until then).
    void SetLoginNotice(LoginNotice notice);
    // The game closed (true) or open (false) from now on, whatever the options say; nullopt
    // gives the options' closed times back.
    void SetGameClosed(std::optional<bool> closed);

Q_SIGNALS:
    // Emitted on the thread that owns this Simulator for every received frame.
    void FrameReceived(quint32 command, int connection);
    void WebRequestReceived(const QByteArray& path);
    // Each line of the event log as it is written (never a key or a cookie).
    void EventLogged(const QString& line);

private:
    void CreateCore();
    void RunOnCore(const std::function<void()>& work) const;

    SimulatorOptions m_options;
    QString m_startError;
    detail::Core* m_core = nullptr;
    class QThread* m_thread = nullptr;
};

} // namespace xy::sim
