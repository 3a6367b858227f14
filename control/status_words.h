#pragma once

// The words a player reads for what a client tells over its control channel in the channel's own
// terms: the phase, the loop, the plan's state, whose a foreign channel is and why a client
// refused a request. The channel and xingye-ctl --json keep the terms themselves, for scripts;
// xingye-ctl's table and the accounts window show these words.

#include <QString>

namespace xy::control {

// "logged-in" → "已登录"; an unknown phase is shown as it came.
QString PhaseText(const QString& phase);
// "wild" → "刷野", a temple method by its name; "none" and empty → "—".
QString LoopText(const QString& loop);
// A span to the second as the health lines say it: "35 秒", "6 分 10 秒", "2 小时 5 分".
QString SpanText(qint64 seconds);
// A plan's state: "running" → "进行中"; an unknown one is shown as it came.
QString PlanStateText(const QString& state);

// Whose a channel of another user is, from what the channel says of it ("user nobody (uid
// 65534)" becomes "用户 nobody (uid 65534)").
QString OwnerText(const QString& owner);

// Why a client refused a request, from its answer's error: "not logged in (signing-in)" becomes
// "还没有登录（登录中）". A reason of another kind, one already in Chinese among them, is shown
// as it came.
QString ReasonText(const QString& reason);

} // namespace xy::control
