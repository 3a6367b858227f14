#pragma once

// The last push news a client had, as its status answer tells it:
//   "last_news": null, or {"event":"loop-stopped","text":"账号
//   …：…","time":"2027-01-04T08:00:00.000+08:00"}
// The text goes to other programs and onto the fleet's page, so what could be a secret in it is
// masked on the way out and again on the way in: the query of a web address, the value after a
// name that says it holds a secret (key=…, token: …, 密码：…) and long opaque runs of letters and
// digits. The event is a plain word.

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace xy::control {

struct StatusNews {
    QString event;
    QString text;
    QDateTime time;
};

inline constexpr qsizetype kLongestNewsText = 300;

// The text with what could be a secret masked, and cut to kLongestNewsText characters.
QString SafeNewsText(const QString& text);

QJsonValue NewsValue(const std::optional<StatusNews>& news);
std::optional<StatusNews> NewsFrom(const QJsonValue& value);

} // namespace xy::control
