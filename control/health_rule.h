#pragma once

// Whether an account plays as it should, judged by progress rather than by a living process: the
// one rule that the client's own watch, the service manager's watchdog and xingye-ctl health all
// apply to a status answer.
//
//   healthy      the client answers, and its loop advances (a battle, a temple run or a credit
//                cycle within three times the loop's expected period), or no loop is meant to
//                advance: none runs (stopped by hand or by a stop condition, the plan done or
//                waiting), the client is not logged in (signing in, waiting for the game, a lost
//                connection being mended, ending), or the over-use notice has come
//   stalled      a loop runs and nothing has advanced for longer than that
//   unreachable  the channel does not answer
//
//   const HealthVerdict verdict = JudgeHealth(&status, WallClockNow());

#include "control/control_protocol.h"

#include <QDateTime>
#include <QString>

#include <chrono>

namespace xy::control {

enum class Health { Healthy, Stalled, Unreachable };

// A loop is stalled once it has gone this many of its periods without advancing.
inline constexpr int kStallPeriods = 3;

struct HealthVerdict {
    Health health = Health::Unreachable;
    // Why, as one word: advancing, idle, not-logged-in, over-use, no-record, no-progress,
    // no-answer.
    QString why;
    // Seconds since the running loop last advanced (or began); -1 when none runs.
    qint64 quietSec = -1;
    // How long it may be quiet before it counts as stalled; 0 when none runs.
    qint64 allowedSec = 0;
};

// How long one battle, temple run or credit cycle of the loop (none, wild, temple-0 … temple-3,
// credit) takes at most when it goes well; an unknown loop is given the longest.
std::chrono::seconds ExpectedLoopPeriod(const QString& loop);

// status is null when the channel did not answer.
HealthVerdict JudgeHealth(const Status* status, const QDateTime& now);

// healthy, stalled, unreachable.
QString HealthName(Health health);

} // namespace xy::control
