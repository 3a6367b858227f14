#include "push_news.h"

#include <QDir>

namespace xy::push {

QString EventTitle(const QString& event) {
    static const QHash<QString, QString> titles{
        {QStringLiteral("loop-stopped"), QStringLiteral("挂机已停止")},
        {QStringLiteral("sign-in-needed"), QStringLiteral("需要重新登录")},
        {QStringLiteral("login-refused"), QStringLiteral("登录被拒绝")},
        {QStringLiteral("waiting-for-game"), QStringLiteral("等待游戏开放")},
        {QStringLiteral("level-up"), QStringLiteral("宠物升级")},
        {QStringLiteral("digest"), QStringLiteral("今日战报")},
        {QStringLiteral("plan-finished"), QStringLiteral("今日计划已完成")},
        {QStringLiteral("client-ended"), QStringLiteral("客户端已退出")},
        {QStringLiteral("stalled"), QStringLiteral("挂机停滞")},
        {QStringLiteral("test"), QStringLiteral("测试消息")},
    };
    return titles.value(event, QStringLiteral("挂机助手消息"));
}

PushMessage MessageOf(const PlayerNews& news, const QString& account, const QString& folder,
                      const QDateTime& time) {
    PushMessage message;
    message.event = news.event;
    message.reason = news.reason;
    message.account = account;
    message.folder = QDir::toNativeSeparators(folder);
    message.time = time;
    const QString who = account.isEmpty() ? QDir(folder).dirName() : account;
    message.title = EventTitle(news.event) + QStringLiteral(" · ") + who;
    message.text = QStringLiteral("账号 %1：%2").arg(who, news.text);
    return message;
}

PushNewsSink::PushNewsSink(PushOutbox& outbox, const QString& folder, PushClock clock)
    : m_outbox(outbox), m_folder(folder), m_clock(std::move(clock)) {
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void PushNewsSink::SetAccount(const QString& account) {
    std::lock_guard lock(m_mutex);
    m_account = account;
}

QString PushNewsSink::Account() const {
    std::lock_guard lock(m_mutex);
    return m_account;
}

void PushNewsSink::Tell(const PlayerNews& news) {
    const PushMessage message =
        MessageOf(news, Account(), m_folder, QDateTime::fromMSecsSinceEpoch(m_clock()));
    {
        std::lock_guard lock(m_mutex);
        m_last = message;
    }
    m_outbox.Post(message);
}

std::optional<PushMessage> PushNewsSink::LastMessage() const {
    std::lock_guard lock(m_mutex);
    return m_last;
}

} // namespace xy::push
