#pragma once

// The words the accounts window shows for what the clients report in the channel's own terms.

#include <QJsonValue>
#include <QString>

#include <optional>

namespace xy::accounts {

// "logged-in" → "已登录"; an unknown phase is shown as it came.
QString PhaseText(const QString& phase);
// "wild" → "刷野", a temple method by its name; "none" and empty → "—".
QString LoopText(const QString& loop);
// The plan's place as the status carries it: "第 2/4 项 进行中"; no plan → "—".
QString PlanText(const QJsonValue& plan);
// Seconds as every window writes a duration ("0 小时 30 分"); none or negative → "—".
QString DurationText(std::optional<qint64> seconds);
// A rate rounded to a whole number; none → "—".
QString RateText(std::optional<double> perHour);

// Whose a channel of another user is, from what the channel says of it ("user nobody (uid
// 65534)" becomes "用户 nobody (uid 65534)").
QString OwnerText(const QString& owner);

} // namespace xy::accounts
