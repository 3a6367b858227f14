/*
 * Turns stored rows into totals, estimates and plot points, with SQL aggregates over time ranges
 * on a read-only connection. Read and ReadSession each gather their figures inside one
 * transaction, and both use Session, which combines the session's totals with the first pet's
 * missing experience. Only Read adds today's run time and the two plots. A failing query is not
 * reported; its figures just stay unfilled.
 */
#include "stats_reader.h"

#include "stats/stats_schema.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <map>

namespace xy::stats {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr int kPlotDays = 14;
constexpr int kRatePoints = 30;
constexpr std::int64_t kShortestInterval = 60'000;

// sql needs exactly two placeholders, from before to. A failed query gives 0, the same as no rows.
std::int64_t Scalar(QSqlDatabase& db, const QString& sql, std::int64_t from, std::int64_t to) {
    QSqlQuery query(db);
    query.prepare(sql);
    query.addBindValue(static_cast<qlonglong>(from));
    query.addBindValue(static_cast<qlonglong>(to));
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

} // namespace

SummaryRange RangeAt(std::int64_t sessionStartMs, std::int64_t nowMs) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    // startOfDay works in local time and gives the first moment that exists, even on a day whose
    // midnight a clock change skips.
    const QDateTime midnight = now.date().startOfDay();
    return {.sessionStartMs = sessionStartMs,
            .nowMs = nowMs,
            .todayStartMs = midnight.toMSecsSinceEpoch()};
}

StatsReader::StatsReader(const QString& path)
    : m_connection(QStringLiteral("stats-read-") + QUuid::createUuid().toString(QUuid::Id128)) {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=100"));
    // The queries rely on the columns of the latest schema, so a file with an older or newer one
    // counts as not open.
    m_open = m_db.open() && SchemaVersion(m_db) == LatestSchemaVersion();
}

StatsReader::~StatsReader() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

StatsSummary StatsReader::Read(const SummaryRange& range) {
    StatsSummary summary;
    if (!m_open)
        return summary;
    // One read transaction: every figure comes from the same moment of the database.
    m_db.transaction();
    Session(summary, range);
    // Period leaves out its upper end; the + 1 counts a row stamped exactly nowMs.
    summary.today = Period(range.todayStartMs, range.nowMs + 1);
    summary.today.runTimeMs = RunTime(range.todayStartMs, range);
    summary.sessionRate = SessionRate(range);
    summary.days = Days(range);
    m_db.commit();
    return summary;
}

StatsSummary StatsReader::ReadSession(const SummaryRange& range) {
    StatsSummary summary;
    if (!m_open)
        return summary;
    m_db.transaction();
    Session(summary, range);
    summary.today = Period(range.todayStartMs, range.nowMs + 1);
    m_db.commit();
    return summary;
}

std::vector<std::int64_t> StatsReader::ExperienceByHour(std::int64_t firstHourMs, int hours) {
    std::vector<std::int64_t> sums(static_cast<std::size_t>(std::max(0, hours)), 0);
    if (!m_open || sums.empty())
        return sums;
    QSqlQuery query(m_db);
    // Both operands are bound as integers, so SQLite drops the fraction: a battle 5,400,000 ms
    // after firstHourMs gives 5,400,000 / 3,600,000 = 1, the second hour. total() sums in floating
    // point, gives 0.0 when all values are NULL and cannot fail on integer overflow as sum() can.
    query.prepare(QStringLiteral("SELECT (time_ms - ?) / ?, total(exp_gained) FROM battles "
                                 "WHERE time_ms >= ? AND time_ms < ? GROUP BY 1"));
    query.addBindValue(static_cast<qlonglong>(firstHourMs));
    query.addBindValue(static_cast<qlonglong>(kHourMs));
    query.addBindValue(static_cast<qlonglong>(firstHourMs));
    query.addBindValue(static_cast<qlonglong>(firstHourMs + hours * kHourMs));
    if (!query.exec())
        return sums;
    while (query.next()) {
        const std::int64_t index = query.value(0).toLongLong();
        if (index >= 0 && static_cast<std::size_t>(index) < sums.size())
            sums[static_cast<std::size_t>(index)] =
                static_cast<std::int64_t>(query.value(1).toDouble());
    }
    return sums;
}

void StatsReader::Session(StatsSummary& summary, const SummaryRange& range) {
    summary.session = Period(range.sessionStartMs, range.nowMs + 1);
    summary.session.runTimeMs = std::max<std::int64_t>(0, range.nowMs - range.sessionStartMs);
    FirstPet(summary);
    const double rate = summary.session.ExperiencePerHour();
    // With 50,000 experience to go at 20,000 per hour this is 2.5 hours. Without a rate or a known
    // remainder the estimate stays empty.
    if (summary.firstPetToGo && rate > 0)
        summary.hoursToNextLevel = static_cast<double>(*summary.firstPetToGo) / rate;
}

PeriodFigures StatsReader::Period(std::int64_t fromMs, std::int64_t toMs) {
    PeriodFigures figures;
    QSqlQuery query(m_db);
    // count(exp_gained) skips NULL: ten battles, two of them with unknown gain, give battles 10,
    // the experience of the other eight and unknownExperience 2.
    query.prepare(QStringLiteral(
        "SELECT count(*), total(exp_gained), count(*) - count(exp_gained) FROM battles "
        "WHERE time_ms >= ? AND time_ms < ?"));
    query.addBindValue(static_cast<qlonglong>(fromMs));
    query.addBindValue(static_cast<qlonglong>(toMs));
    if (query.exec() && query.next()) {
        figures.battles = query.value(0).toLongLong();
        figures.experience = static_cast<std::int64_t>(query.value(1).toDouble());
        figures.unknownExperience = query.value(2).toLongLong();
    }
    query.prepare(QStringLiteral(
        "SELECT count(*), total(money), total(credits), total(power), total(intellect), "
        "total(charm) FROM credit_cycles WHERE time_ms >= ? AND time_ms < ?"));
    query.addBindValue(static_cast<qlonglong>(fromMs));
    query.addBindValue(static_cast<qlonglong>(toMs));
    if (query.exec() && query.next()) {
        figures.creditCycles = query.value(0).toLongLong();
        figures.awards = {static_cast<std::int64_t>(query.value(1).toDouble()),
                          static_cast<std::int64_t>(query.value(2).toDouble()),
                          static_cast<std::int64_t>(query.value(3).toDouble()),
                          static_cast<std::int64_t>(query.value(4).toDouble()),
                          static_cast<std::int64_t>(query.value(5).toDouble())};
    }
    // A placeholder cannot stand for a table name, so the name is put into the text; only the
    // literals below get there.
    const auto count = [&](const char* table) {
        return Scalar(m_db,
                      QStringLiteral("SELECT count(*) FROM %1 WHERE time_ms >= ? AND time_ms < ?")
                          .arg(QLatin1String(table)),
                      fromMs, toMs);
    };
    figures.levelUps = count("level_ups");
    figures.templeRuns = count("temple_runs");
    figures.connectionLosses = count("connection_losses");
    return figures;
}

// The time the client ran since fromMs: every session's span after it, this session up to now.
std::int64_t StatsReader::RunTime(std::int64_t fromMs, const SummaryRange& range) {
    QSqlQuery query(m_db);
    // The second condition finds this session's row even when its last write lies before fromMs.
    // Begun at 23:00, last written at 23:50 and asked at 00:30 for the time since midnight, the
    // row fails the first test but passes the second, and the loop counts 00:00 to 00:30, 30
    // minutes.
    query.prepare(QStringLiteral("SELECT started_ms, last_ms FROM sessions WHERE last_ms >= ? OR "
                                 "started_ms >= ?"));
    query.addBindValue(static_cast<qlonglong>(fromMs));
    query.addBindValue(static_cast<qlonglong>(range.sessionStartMs));
    std::int64_t total = 0;
    bool sawThisSession = false;
    if (query.exec()) {
        while (query.next()) {
            const std::int64_t started = query.value(0).toLongLong();
            std::int64_t last = query.value(1).toLongLong();
            if (started == range.sessionStartMs) {
                last = range.nowMs;
                sawThisSession = true;
            }
            // Cuts the span to what lies between fromMs and nowMs; a negative result means no
            // overlap and counts as 0.
            total +=
                std::max<std::int64_t>(0, std::min(last, range.nowMs) - std::max(started, fromMs));
        }
    }
    // This session's row may not be stored yet, or the query may have failed; its time then comes
    // from the range alone.
    if (!sawThisSession)
        total += std::max<std::int64_t>(0, range.nowMs - std::max(range.sessionStartMs, fromMs));
    return total;
}

void StatsReader::FirstPet(StatsSummary& summary) {
    QSqlQuery query(m_db);
    // Takes the latest battle of slot 1 with a known level, the higher id winning at equal times.
    // Level and remainder come from the same row, so they fit together; a NULL remainder leaves
    // firstPetToGo empty.
    if (!query.exec(
            QStringLiteral("SELECT level_after, exp_to_go FROM battles WHERE pet_slot = 1 AND "
                           "level_after IS NOT NULL ORDER BY time_ms DESC, id DESC LIMIT 1")) ||
        !query.next())
        return;
    summary.firstPetLevel = query.value(0).toInt();
    if (!query.value(1).isNull())
        summary.firstPetToGo = query.value(1).toLongLong();
}

// Experience per hour over equal intervals of the session (at least a minute each).
std::vector<RatePoint> StatsReader::SessionRate(const SummaryRange& range) {
    const std::int64_t length = range.nowMs - range.sessionStartMs;
    std::vector<RatePoint> points;
    if (length <= 0)
        return points;
    // The + 1 rounds up, so there are at most 30 intervals. An hour gives 3,600,000 / 30 + 1 =
    // 120,001 ms and 30 intervals, the last 119,971 ms long; ten minutes give 20,001, raised to
    // 60,000, and 10 intervals.
    const std::int64_t interval = std::max(kShortestInterval, length / kRatePoints + 1);
    const auto count = static_cast<std::size_t>((length + interval - 1) / interval);
    std::vector<std::int64_t> sums(count, 0);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT (time_ms - ?) / ?, total(exp_gained) FROM battles WHERE time_ms >= ? AND "
        "time_ms <= ? GROUP BY 1"));
    query.addBindValue(static_cast<qlonglong>(range.sessionStartMs));
    query.addBindValue(static_cast<qlonglong>(interval));
    query.addBindValue(static_cast<qlonglong>(range.sessionStartMs));
    query.addBindValue(static_cast<qlonglong>(range.nowMs));
    if (query.exec()) {
        while (query.next()) {
            const std::int64_t index = query.value(0).toLongLong();
            // A battle at nowMs gets index count when length is a whole number of intervals; the
            // test keeps it from landing past the end of sums.
            if (index >= 0 && static_cast<std::size_t>(index) < count)
                sums[static_cast<std::size_t>(index)] +=
                    static_cast<std::int64_t>(query.value(1).toDouble());
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t from = static_cast<std::int64_t>(i) * interval;
        const std::int64_t span = std::min(interval, length - from);
        if (span <= 0)
            break;
        // The point lies in the middle of its interval, in hours since the session's start.
        // Dividing by the real span keeps a shorter last interval comparable: 500 experience in
        // 60,000 ms is 30,000 per hour.
        points.push_back({static_cast<double>(from + span / 2) / kHourMs,
                          static_cast<double>(sums[i]) * kHourMs / static_cast<double>(span)});
    }
    return points;
}

std::vector<DayPoint> StatsReader::Days(const SummaryRange& range) {
    // Today is the last of the 14 days: a battle ten hours after todayStartMs lies 13 * 86,400,000
    // + 36,000,000 ms after firstDay, which divided by kDayMs gives index 13.
    const std::int64_t firstDay = range.todayStartMs - (kPlotDays - 1) * kDayMs;
    std::map<std::int64_t, std::int64_t> byDay;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT (time_ms - ?) / ?, total(exp_gained) FROM battles WHERE time_ms >= ? AND "
        "time_ms <= ? GROUP BY 1"));
    query.addBindValue(static_cast<qlonglong>(firstDay));
    query.addBindValue(static_cast<qlonglong>(kDayMs));
    query.addBindValue(static_cast<qlonglong>(firstDay));
    query.addBindValue(static_cast<qlonglong>(range.nowMs));
    if (query.exec())
        while (query.next())
            byDay[query.value(0).toLongLong()] +=
                static_cast<std::int64_t>(query.value(1).toDouble());
    std::vector<DayPoint> days;
    // byDay[i] creates a 0 for a day without battles, so the plot gets its 14 points even when the
    // query failed.
    for (int i = 0; i < kPlotDays; ++i)
        days.push_back({firstDay + i * kDayMs, byDay[i]});
    return days;
}

} // namespace xy::stats
