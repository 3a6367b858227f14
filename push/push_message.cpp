#include "push_message.h"

namespace xy::push {

QJsonObject MessageJson(const PushMessage& message) {
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    };
    return QJsonObject{
        {QStringLiteral("event"), message.event},
        {QStringLiteral("reason"), orNull(message.reason)},
        {QStringLiteral("account"), message.account},
        {QStringLiteral("folder"), message.folder},
        {QStringLiteral("time"),
         message.time.toOffsetFromUtc(message.time.offsetFromUtc()).toString(Qt::ISODate)},
        {QStringLiteral("title"), message.title},
        {QStringLiteral("text"), message.text},
        {QStringLiteral("figures"), message.figures},
    };
}

QString TitleAndText(const PushMessage& message) {
    return message.text.isEmpty() ? message.title : message.title + u'\n' + message.text;
}

} // namespace xy::push
