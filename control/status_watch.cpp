/*
 * Holds back an answer that differs from the last one sent only in drifting figures, until a beat
 * has passed.
 */
#include "status_watch.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// The answer without the figures that change with the clock alone.
QJsonObject Steady(QJsonObject status) {
    static const QStringList kDrifting = {u"exp_per_hour"_s, u"battles_per_hour"_s,
                                          u"next_level_s"_s};
    for (const QString& key : kDrifting)
        status.remove(key);
    return status;
}

} // namespace

std::optional<QJsonObject> StatusWatch::Next(const QJsonObject& status, qint64 nowMs) {
    QJsonObject steady = Steady(status);
    // Sent at 1000 with a beat of 5000: 5999 stays silent, 6000 sends.
    if (m_sent && *m_sent == steady && nowMs - m_sentAt < m_beatMs)
        return std::nullopt;
    m_sent = std::move(steady);
    m_sentAt = nowMs;
    // The full answer goes out; only the stripped copy is kept for comparing.
    return status;
}

} // namespace xy::control
