#include "push_digest.h"

#include "notify/push_news.h"
#include "stats/stats_reader.h"
#include "util/delay.h"
#include "util/time_of_day.h"

#include <QDir>
#include <QJsonObject>

namespace xy::notify {

PushMessage DigestMessage(const stats::PeriodFigures& day, const QString& account,
                          const QString& folder, const QDateTime& time) {
    PlayerNews news;
    news.event = QStringLiteral("digest");
    news.text = QStringLiteral("今天战斗 %1 场，获得经验 %2，升级 %3 次，学分 %4，星野贝 %5，"
                               "挂机 %6 小时，断线 %7 次")
                    .arg(day.battles)
                    .arg(day.experience)
                    .arg(day.levelUps)
                    .arg(day.awards.credits)
                    .arg(day.awards.money)
                    .arg(day.Hours(), 0, 'f', 1)
                    .arg(day.connectionLosses);
    PushMessage message = MessageOf(news, account, folder, time);
    message.figures = QJsonObject{
        {QStringLiteral("date"), time.date().toString(Qt::ISODate)},
        {QStringLiteral("battles"), static_cast<qint64>(day.battles)},
        {QStringLiteral("experience"), static_cast<qint64>(day.experience)},
        {QStringLiteral("level_ups"), static_cast<qint64>(day.levelUps)},
        {QStringLiteral("temple_runs"), static_cast<qint64>(day.templeRuns)},
        {QStringLiteral("credit_cycles"), static_cast<qint64>(day.creditCycles)},
        {QStringLiteral("credits"), static_cast<qint64>(day.awards.credits)},
        {QStringLiteral("money"), static_cast<qint64>(day.awards.money)},
        {QStringLiteral("hours"), day.Hours()},
        {QStringLiteral("connection_losses"), static_cast<qint64>(day.connectionLosses)},
    };
    return message;
}

PushDigest::PushDigest(PushNewsSink& sink, PushOutbox& outbox, PushClock clock, QObject* parent)
    : QObject(parent), m_sink(sink), m_outbox(outbox), m_clock(std::move(clock)) {
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_lastCheckMs = m_clock();
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PushDigest::Check);
    m_timer.start(ScaledMs(kCheckMs));
}

void PushDigest::Check() {
    const qint64 now = m_clock();
    const qint64 last = std::exchange(m_lastCheckMs, now);
    if (!m_at)
        return;
    // The moment of the digest on the day of now; sent when the clock passed it since the last
    // look, so a client started later in the evening does not send a half day.
    const QDateTime at = LocalMomentOn(QDateTime::fromMSecsSinceEpoch(now).date(), *m_at);
    const qint64 due = at.toMSecsSinceEpoch();
    if (last < due && due <= now)
        SendNow();
}

void PushDigest::SendNow() {
    const qint64 now = m_clock();
    stats::PeriodFigures today;
    if (!m_database.isEmpty()) {
        stats::StatsReader reader(m_database);
        if (reader.IsOpen())
            today = reader.Read(stats::RangeAt(now, now)).today;
    }
    m_outbox.Post(DigestMessage(today, m_sink.Account(), m_sink.Folder(),
                                QDateTime::fromMSecsSinceEpoch(now)));
}

} // namespace xy::notify
