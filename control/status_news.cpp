#include "status_news.h"

#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

const QString kMasked = u"***"_s;

// A web address's query and fragment: what follows '?' or '#' up to white space or a quote.
const QRegularExpression& AddressQuery() {
    static const QRegularExpression pattern(
        uR"((?i)(\b[a-z][a-z0-9+.\-]*://[^\s?#"'<>，。]*)[?#][^\s"'<>，。]*)"_s);
    return pattern;
}

// A name that holds a secret, then '=' or ':' (either width), then its value.
const QRegularExpression& SecretValue() {
    static const QRegularExpression pattern(
        uR"((?i)((?:[a-z_\-]*(?:key|token|secret|pass|cookie|session|auth|sign|sid|credential)[a-z_\-]*|密码|密钥|令牌|口令)\s*[=:：]\s*)[^\s,，;；&"'<>]+)"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// An opaque run of 20 or more letters, digits and token marks with at least one letter and one
// digit: a key or token told without its name.
const QRegularExpression& OpaqueRun() {
    static const QRegularExpression pattern(
        uR"((?<![A-Za-z0-9_\-+/=%])(?=[A-Za-z0-9_\-+/=%]*[A-Za-z])(?=[A-Za-z0-9_\-+/=%]*[0-9])[A-Za-z0-9_\-+/=%]{20,})"_s);
    return pattern;
}

bool IsEventWord(const QString& event) {
    static const QRegularExpression word(u"^[a-z][a-z0-9\\-]{0,39}$"_s);
    return word.match(event).hasMatch();
}

} // namespace

QString SafeNewsText(const QString& text) {
    QString safe = text;
    safe.replace(AddressQuery(), u"\\1?"_s + kMasked);
    safe.replace(SecretValue(), u"\\1"_s + kMasked);
    safe.replace(OpaqueRun(), kMasked);
    if (safe.size() > kLongestNewsText)
        safe = safe.left(kLongestNewsText - 1) + u'…';
    return safe;
}

QJsonValue NewsValue(const std::optional<StatusNews>& news) {
    if (!news || !IsEventWord(news->event))
        return QJsonValue();
    return QJsonObject{
        {u"event"_s, news->event},
        {u"text"_s, SafeNewsText(news->text)},
        {u"time"_s,
         news->time.isValid() ? QJsonValue(news->time.toString(Qt::ISODateWithMs)) : QJsonValue()},
    };
}

std::optional<StatusNews> NewsFrom(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QString event = object.value("event"_L1).toString();
    if (!IsEventWord(event))
        return std::nullopt;
    const QJsonValue time = object.value("time"_L1);
    return StatusNews{event, SafeNewsText(object.value("text"_L1).toString()),
                      time.isString() ? QDateTime::fromString(time.toString(), Qt::ISODateWithMs)
                                      : QDateTime()};
}

} // namespace xy::control
