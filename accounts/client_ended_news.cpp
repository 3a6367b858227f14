#include "client_ended_news.h"

#include "push/push_news.h"
#include "push/push_outbox.h"
#include "push/push_settings.h"

#include <QDateTime>
#include <QDir>
#include <QJsonObject>

#include <cstdio>
#include <vector>

namespace xy::accounts {

ClientEndedNews::ClientEndedNews(QObject* parent) : QObject(parent) {}

ClientEndedNews::~ClientEndedNews() {
    // Every folder's messages within one deadline, not one folder's after another's.
    std::vector<push::PushOutbox*> outboxes;
    for (const auto& outbox : std::as_const(m_outboxes))
        outboxes.push_back(outbox.get());
    push::PushOutbox::EndTogether(outboxes);
}

void ClientEndedNews::Tell(const QString& folder, int exitCode, bool crashed) {
    const push::PushSettings settings = push::LoadPushSettings(folder);
    if (settings.channels.empty())
        return;
    std::shared_ptr<push::PushOutbox>& outbox = m_outboxes[folder];
    if (!outbox)
        outbox = std::make_shared<push::PushOutbox>(push::PushOutbox::Options{
            {}, [](const QString& line) {
                std::fprintf(stderr, "xingye-accounts: %s\n", line.toLocal8Bit().constData());
            }});
    outbox->Configure(settings.channels, settings.Rules());
    const QString text = crashed ? QStringLiteral("客户端意外退出（崩溃）")
                                 : QStringLiteral("客户端自行退出，退出码 %1").arg(exitCode);
    push::PushMessage message = push::MessageOf({QStringLiteral("client-ended"), {}, text}, {},
                                                folder, QDateTime::currentDateTime());
    message.figures =
        QJsonObject{{QStringLiteral("exit_code"), exitCode}, {QStringLiteral("crashed"), crashed}};
    outbox->Post(message);
}

} // namespace xy::accounts
