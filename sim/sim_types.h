#pragma once

// The simulator's value types: its options, what the record holds and the scripting hooks. Shared
// by the public facade (sim/simulator.h) and the simulator's inner parts.

#include "sim/world.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace xy::sim {

using Clock = std::chrono::steady_clock;

struct ReplayScript;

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
    // > 0: this many accounts, 100001 … 100000+accounts, instead of `account`; each has a world of
    // its own (a copy of the starting one), its own login key and its own battle counters.
    int accounts = 0;
    QString password = QStringLiteral("xingye");
    bool autoSignIn = false; // the login page signs in by itself (demo without a person), with
                             // "记住我" ticked
    int autoSignInDelayMs = 1500;
    bool autoSignInRemembers = true; // false: the login page signs in with "记住我" unticked
    // > 0: a web session expires this many seconds after its sign-in (login2 then answers
    // without a key and the login page shows its form again); 0: never.
    int sessionLifetimeSeconds = 0;
    // The game is closed (login2 answers without a key, zone connections are refused, the web
    // sessions are kept) for this many seconds from the simulator's start, and/or every day
    // between these two times of day (local time; the end may lie after midnight).
    int closedForSeconds = 0;
    std::optional<std::pair<QTime, QTime>> closedBetween = std::nullopt;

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
    // The server closes an account's zone connection once this many of the account's battles have
    // ended since the start (once per account; 0: never), after the battle's last answer has gone
    // out. Battles count per account, as the over-use window does.
    int dropAfterBattles = 0;
    // > 0: a won battle gives each pet that fought this share of what its level needs by the
    // experience table (rounded up), so that levels move every few battles; 0: experiencePerBattle.
    int battlesPerLevel = 0;
    // false: the record keeps no frames and no writes, so that long runs with many clients stay
    // small; connections, web requests, events and the pause figures are still kept.
    bool recordFrames = true;
    // > 1: zone connections are served on this many threads of their own (thousands of clients);
    // the scripting calls (SendWrites, CloseZoneConnection, dropAfterBattles) reach only
    // connections served on the simulator's own thread, so tests keep the default.
    int zoneThreads = 1;
    // Set: the zone side plays this record back instead of its own rules (sim/replay_script.h);
    // the web side stays the simulator's own.
    std::shared_ptr<const ReplayScript> replay = nullptr;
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
    QByteArray preface;        // the raw gateway preface, CR LF CR LF included
    int zoneNumber = 0;        // from the preface's host line, 0 when it was refused
    std::uint32_t account = 0; // the account that logged in on it, 0 before a login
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

} // namespace xy::sim
