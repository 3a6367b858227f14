#pragma once

// The words the accounts window shows for what the clients report in the channel's own terms.

#include "control/control_client.h"
#include "control/status_words.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace xy::accounts {

// The channel's phases, loops and owners in the words the command line shows them in too.
using control::LoopText;
using control::OwnerText;
using control::PhaseText;
using control::ReasonText;

// Whether a client took a request; and, when not, why in the user's words.
bool ReplyAccepted(const control::Reply& reply);
QString ReplyReason(const control::Reply& reply);

// The plan's place as the status carries it: "第 2/4 项 进行中"; no plan → "—".
QString PlanText(const QJsonValue& plan);
// Seconds as every window writes a duration ("0 小时 30 分"); none or negative → "—".
QString DurationText(std::optional<qint64> seconds);
// A rate rounded to a whole number; none → "—".
QString RateText(std::optional<double> perHour);

} // namespace xy::accounts
