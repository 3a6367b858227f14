/*
 * Sends one test message to each configured push channel in turn and collects printable lines:
 * first the problems met while loading the settings, then one result line per channel.
 */
#include "push_test_run.h"

#include "push/push_news.h"

#include <QDateTime>

#include <atomic>

namespace xy::push {

PushMessage TestMessage(const QString& account, const QString& folder) {
    return MessageOf(
        {QStringLiteral("test"), {}, QStringLiteral("这是一条测试消息，收到说明推送设置正确")},
        account, folder, QDateTime::currentDateTime());
}

QString TestLine(const PushChannel& channel, const DeliveryResult& result) {
    return QStringLiteral("[%1] %2：%3")
        .arg(channel.id, QString::fromUtf8(PresetOf(channel.kind).label), result.summary);
}

QStringList RunPushTest(const QString& folder, bool* allDelivered) {
    QStringList lines;
    QStringList problems;
    const PushSettings settings = LoadPushSettings(folder, &problems);
    lines.append(problems);
    // Starts false for an empty list, because the loop would then run zero times and leave a true
    // standing with nothing sent.
    bool all = !settings.channels.empty();
    if (settings.channels.empty())
        lines.append(QStringLiteral("没有设置推送渠道（options.ini 的 [push]）"));
    // Nothing sets this flag, so the run cannot be cancelled through it.
    const std::atomic<bool> never{false};
    const PushMessage message = TestMessage({}, folder);
    for (const PushChannel& channel : settings.channels) {
        const DeliveryResult result = Deliver(channel, message, settings.Rules().network, never,
                                              QDateTime::currentMSecsSinceEpoch());
        // One failure makes the total false for good, but the loop goes on and later channels are
        // still tried.
        all = all && result.delivered;
        lines.append(TestLine(channel, result));
    }
    if (allDelivered != nullptr)
        *allDelivered = all;
    return lines;
}

} // namespace xy::push
