#pragma once

// The words a player reads for what a client reports on its control channel in the channel's own
// terms: the accounts window and xingye-ctl say them alike.

#include <QString>

namespace xy::control {

// "logged-in" → "已登录"; an unknown phase is shown as it came.
QString PhaseText(const QString& phase);
// "wild" → "刷野", a temple method by its name; "none" and empty → "—".
QString LoopText(const QString& loop);
// A span to the second as the health lines say it: "35 秒", "6 分 10 秒", "2 小时 5 分".
QString SpanText(qint64 seconds);

} // namespace xy::control
