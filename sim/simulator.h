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

#include "sim/world.h"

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

using Clock = std::chrono::steady_clock;

// What the zone login is answered with.
enum class LoginNotice {
    None,          // the login reply with nickname, VIP, title and map
    TooFrequent,   // 你的登录次数太过频繁
    RoomFull,      // 已满 (only on the main zone; the alternate zones log in normally)
    ServerMissing, // 服务器不存在
};

struct SimulatorOptions {
    std::uint16_t webPort = 0;  // 0: a free port
    std::uint16_t zonePort = 0; // 0: a free port

    QString account = QStringLiteral("123456"); // decimal account number
    QString password = QStringLiteral("xingye");
    bool autoSignIn = false; // the login page signs in by itself (demo without a person)
    int autoSignInDelayMs = 1500;

    // Unset: the world file's value.
    std::optional<QString> nickname = std::nullopt;
    std::optional<bool> vip = std::nullopt;
    std::optional<int> titleNumber = std::nullopt;
    std::optional<int> startMap = std::nullopt; // map number, e.g. 72
    std::optional<int> bagPets = std::nullopt;  // 0 … 6
    std::optional<int> warehousePets =
        std::nullopt; // the demo world has 110, enough for two writes

    QString worldFile = {}; // empty: the built-in demo world (sim/data/world.txt)

    LoginNotice loginNotice = LoginNotice::None;
    QString versionText = QStringLiteral("1.0"); // announced as 【xy】<version>【xy】 in 3.txt

    int overuseBattles = 0;        // this many battles within the window, then the over-use
    int overuseWindowSeconds = 60; // notice answers the next battle request; 0 battles = never
    int skillActionsPerBattle = 3; // skill actions (kind 01) that end a battle with 0x000B0004
    int experiencePerBattle = 150; // experience each pet that fought gains

    QString zoneDomain = QStringLiteral("sim.test");
    int zoneNumber = 46;
    QList<int> alternateZones = {47, 48, 49}; // zone numbers of the alternate zone texts
    int onlineSecondsAtLogin = 0;             // online time reported = this + seconds since login

    int writeGapMs = 40;         // pause between two packets to the same connection
    int warehouseSplitAt = 1440; // a warehouse list longer than this goes out in two writes
    bool startupPage = false;    // put the start-up page's address into config.ini
    QString caption = QStringLiteral("星野王国挂机助手");
    bool loginReplyInCarrier = false; // send the login reply inside a 0x00010002 packet
    // How the zone side's writes meet the network: all writes of one answer in one write, or
    // every write cut into pieces of this many bytes, each piece a write of its own (0: whole).
    bool joinWrites = false;
    int splitWritesInto = 0;
    // The server closes the zone connection once this many battles have ended since the start
    // (once; 0: never), after the battle's last answer has gone out.
    int dropAfterBattles = 0;
    // > 0: a won battle gives each pet that fought this share of what its level needs by the
    // experience table (rounded up), so that levels move every few battles; 0: experiencePerBattle.
    int battlesPerLevel = 0;
};

// One frame that the zone side received.
struct ZoneFrame {
    Clock::time_point received;
    int connection = 0; // 1, 2, … in order of acceptance
    std::uint32_t command = 0;
    std::uint32_t sessionPrefix = 0;
    std::uint32_t leadWord = 0;
    std::uint32_t payloadLength = 0; // as the frame says
    QByteArray payload;              // the bytes taken as payload
    QByteArray bytes;                // the whole frame as received
};

// One TCP write of the zone side.
struct ZoneWrite {
    Clock::time_point sent;
    int connection = 0;
    std::uint32_t command = 0; // of the first frame in the write, 0 when it is no frame
    QByteArray bytes;
};

// One zone connection as accepted.
struct ZoneConnectionInfo {
    int id = 0;
    Clock::time_point accepted;
    QByteArray preface; // the raw gateway preface, CR LF CR LF included
    int zoneNumber = 0; // from the preface's host line, 0 when it was refused
    bool loggedIn = false;
    bool open = true;
};

struct WebRequest {
    Clock::time_point received;
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;   // without the query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int status = 0; // of the answer; 0 when none was sent (yet)
};

// A scripted change to what the zone side sends. The hook sees each received frame and the writes
// prepared as its answer (each element one TCP write, in order); it may replace, reorder, split,
// join or clear them (clear = drop the answer) and set a delay before the first write.
struct Outgoing {
    QList<QByteArray> writes;
    int delayMs = 0;
};
using ReplyHook = std::function<void(const ZoneFrame& request, Outgoing& answer)>;

// A scripted HTTP answer: return one to replace the simulator's own.
struct WebAnswer {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool neverAnswer = false; // keep the connection open without a word
};
using WebHook = std::function<std::optional<WebAnswer>(const WebRequest& request)>;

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

    // The world as it stands now (a copy).
    World WorldState() const;
    // The last key that login2 issued (raw text; its hex is the login packet's key). Never print.
    QByteArray LastLoginKey() const;
    QByteArray SessionCookieValue() const; // of the last sign-in; empty before one

    // --- record -------------------------------------------------------------------------------
    std::vector<ZoneFrame> Frames() const;
    std::vector<ZoneFrame> FramesWithCommand(std::uint32_t command) const;
    std::size_t FrameCount() const;
    std::vector<ZoneWrite> Writes() const;
    std::vector<ZoneConnectionInfo> Connections() const;
    QByteArray LastPreface() const;
    std::vector<WebRequest> WebRequests() const;
    int WebCallCount(const QByteArray& path) const; // requests whose path (no query) equals
    int BattlesEnded() const;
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
    // Replaces the world (takes effect for the next answer).
    void SetWorld(const World& world);
    // The next mini-game award call is answered with a failure and claims nothing.
    void FailNextAward();
    // The next count zone logins are refused: the server closes the connection without a reply.
    void RefuseNextZoneLogins(int count);
    // Every web session signed in so far expires: login2 answers them with an empty body.
    void ExpireWebSession();
    // What later zone logins are answered with (the option's value until then).
    void SetLoginNotice(LoginNotice notice);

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
