#pragma once

// The control channel's language: one JSON object a line, each way, UTF-8.
//
//   → {"request":"status"}
//   ← {"ok":true,"account":"123456","nickname":"星野小勇士","phase":"logged-in","loop":"wild",
//      "battles":12,
//      "exp_per_hour":5400.0,"level":23,"next_level_s":1840,"last_log":"..."}
//   → {"request":"start","monster":"2","skill":"火球"}   (both optional, as --start wild takes
//   them) ← {"ok":true} → {"request":"stop"} / {"request":"show"} / {"request":"quit"} ←
//   {"ok":true} → anything else ← {"ok":false,"error":"unknown request"}
//   → {"request":"start","temple":"2"} / {"request":"start","credit":"1"}: another loop
//   → {"request":"plan-start"} / {"request":"plan-stop"} ← {"ok":true}
//   → {"request":"bag"} / {"request":"stats"}: the pet bag and the statistics window's figures
//   (control/bag_answer.h, stats/figures_json.h)
//   → {"request":"sign-in","cookies":"<the sign-in file's text>"} ← {"ok":true}, or the refusal
//     in words ({"ok":false,"error":"新的登录未使用：…"})
//   the status answer carries "plan": null, or {"task":2,"of":4,"state":"running",
//   "next_start":null}
//   and what tells whether its loop advances: "last_progress" (the last battle, temple run or
//   credit cycle finished), "loop_since" (when the running loop began), both ISO 8601 or null, and
//   "suspended" (the over-use notice has come); "experience", "battles_today", "exp_today",
//   "reconnections" and "push_failures" (numbers, or null from a client that does not count them)
//
// A request line longer than kLongestRequest bytes, one that is not a JSON object, one that names
// a key twice ({"request":"status","request":"quit"}), or one that names no known request is
// answered with "ok": false and changes nothing.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace xy::control {

inline constexpr qsizetype kLongestRequest = 4096;

enum class RequestKind { Status, Start, Stop, Show, Quit, PlanStart, PlanStop, Bag, Stats, SignIn };

struct Request {
    RequestKind kind = RequestKind::Status;
    QString monster;     // start: as --monster (empty: the first listed)
    QString skill;       // start: as --skill
    QString temple = {}; // start: a temple method 0 to 3 (or its name) instead of the wild loop
    QString credit = {}; // start: a credit project 0 to 2 (or its name) instead of the wild loop
    // sign-in: a kept sign-in file's whole text, for a client that waits for one. A secret: it
    // goes only over the user's own channel and never into a log.
    QString cookies = {};
};

// Either a request or the error answer's text.
struct ParsedRequest {
    std::optional<Request> request;
    QString error;
};

// One line without its line end.
ParsedRequest ParseRequest(const QByteArray& line);

// The request as a line to send, with its line end.
QByteArray RequestLine(const Request& request);
QString RequestName(RequestKind kind);

// What a client says of itself.
struct Status {
    QString account; // empty before the sign-in has told it
    QString phase;   // signing-in, logged-in, connection-lost, reconnecting, ending
    QString loop;    // none, wild, temple-0 … temple-3, credit
    qint64 battles = 0;
    double expPerHour = 0;
    std::optional<int> level;           // the first pet's
    std::optional<qint64> nextLevelSec; // at this session's rate
    QString lastLog;
    // null without a plan, else {"task": N, "of": M, "state": "waiting|running|done|failed|
    // paused", "next_start": ISO 8601 or null}
    QJsonValue plan = QJsonValue::Null;
    // This session's, from the same statistics as expPerHour; none before they exist (and from a
    // client that does not tell it).
    std::optional<double> battlesPerHour = std::nullopt;
    // When a battle, a temple run or a credit cycle last ended; invalid before the first.
    QDateTime lastProgress = {};
    // When the loop that runs began; invalid while none runs.
    QDateTime loopSince = {};
    // The game's over-use notice has come: the wild loop plays one battle a start.
    bool suspended = false;
    // Today's figures (since local midnight), from the same statistics; none from a client that
    // does not tell them.
    std::optional<qint64> experience = std::nullopt; // this session's, of battles whose is known
    std::optional<qint64> battlesToday = std::nullopt;
    std::optional<qint64> expToday = std::nullopt;
    // This session's lost connections, each one mended by a reconnection or being mended.
    std::optional<qint64> reconnections = std::nullopt;
    // Push messages that could not be delivered in this session.
    std::optional<qint64> pushFailures = std::nullopt;
    // The player's nickname from the login reply; empty before it has come.
    QString nickname = {};
    // The client has no windows (xingye-headless): nothing it can show, and no sign-in window.
    bool headless = false;
};

QJsonObject StatusAnswer(const Status& status);
// An answer's fields back into a status (missing fields stay empty); for those who ask.
Status StatusFromAnswer(const QJsonObject& answer);

QJsonObject OkAnswer();
QJsonObject ErrorAnswer(const QString& error);

// One compact line with its line end.
QByteArray AnswerLine(const QJsonObject& answer);

} // namespace xy::control
