#pragma once

// The daily digest: once a day at the chosen time, the day of the account from its statistics
// database (battles, experience, levels, credits and money, hours played, lost connections).
// Lives on the window thread; the database is read on its own read-only connection.

#include "push/push_message.h"
#include "push/push_outbox.h"
#include "stats/stats_summary.h"

#include <QObject>
#include <QTime>
#include <QTimer>

#include <functional>
#include <optional>

namespace xy::push {

class PushNewsSink;

// The digest of one day's figures.
PushMessage DigestMessage(const stats::PeriodFigures& day, const QString& account,
                          const QString& folder, const QDateTime& time);

class PushDigest : public QObject {
    Q_OBJECT
public:
    // How often the clock is looked at, on the game's clock.
    static constexpr int kCheckMs = 20'000;

    PushDigest(PushNewsSink& sink, PushOutbox& outbox, PushClock clock, QObject* parent = nullptr);

    // The time of day (none: no digest).
    void SetTime(std::optional<QTime> at) { m_at = at; }
    // The statistics database of the account (known once it has logged in).
    void SetDatabase(const QString& path) { m_database = path; }
    // Looks at the clock now (the timer does so every kCheckMs).
    void Check();
    // Reads the day so far and sends it.
    void SendNow();

private:
    PushNewsSink& m_sink;
    PushOutbox& m_outbox;
    PushClock m_clock;
    std::optional<QTime> m_at;
    QString m_database;
    qint64 m_lastCheckMs = 0;
    QTimer m_timer;
};

} // namespace xy::push
