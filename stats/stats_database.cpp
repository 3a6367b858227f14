#include "stats_database.h"

#include "stats/stats_schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>

namespace xy::stats {

namespace {

QVariant Nullable(const std::optional<std::int64_t>& value) {
    return value ? QVariant(static_cast<qlonglong>(*value))
                 : QVariant(QMetaType::fromType<qlonglong>());
}

QVariant Nullable(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

bool Exec(QSqlQuery& query) {
    return query.exec();
}

struct RowWriter {
    QSqlDatabase& db;

    bool operator()(const BattleRow& row) const {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO battles (time_ms, kind, map, monster, skill, pet_species, pet_slot, "
            "level_before, exp_before, level_after, exp_after, exp_to_go, exp_gained) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(static_cast<qlonglong>(row.timeMs));
        query.addBindValue(static_cast<int>(row.kind));
        query.addBindValue(row.map);
        query.addBindValue(row.monster);
        query.addBindValue(row.skill);
        query.addBindValue(row.petSpecies);
        query.addBindValue(row.petSlot);
        query.addBindValue(Nullable(row.levelBefore));
        query.addBindValue(Nullable(row.experienceBefore));
        query.addBindValue(Nullable(row.levelAfter));
        query.addBindValue(Nullable(row.experienceAfter));
        query.addBindValue(Nullable(row.toGoAfter));
        query.addBindValue(Nullable(row.experienceGained));
        return Exec(query);
    }
    bool operator()(const TempleRunRow& row) const {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO temple_runs (time_ms, method, map, battles) VALUES (?, ?, ?, ?)"));
        query.addBindValue(static_cast<qlonglong>(row.timeMs));
        query.addBindValue(row.method);
        query.addBindValue(row.map);
        query.addBindValue(row.battles);
        return Exec(query);
    }
    bool operator()(const CreditCycleRow& row) const {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO credit_cycles (time_ms, game, succeeded, money, credits, power, "
            "intellect, charm) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(static_cast<qlonglong>(row.timeMs));
        query.addBindValue(row.award.gameId);
        query.addBindValue(row.award.succeeded ? 1 : 0);
        query.addBindValue(row.award.money);
        query.addBindValue(row.award.credits);
        query.addBindValue(row.award.power);
        query.addBindValue(row.award.intellect);
        query.addBindValue(row.award.charm);
        return Exec(query);
    }
    bool operator()(const LevelUpRow& row) const {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO level_ups (time_ms, pet_species, pet_slot, level_before, level_after) "
            "VALUES (?, ?, ?, ?, ?)"));
        query.addBindValue(static_cast<qlonglong>(row.timeMs));
        query.addBindValue(row.petSpecies);
        query.addBindValue(row.petSlot);
        query.addBindValue(row.levelBefore);
        query.addBindValue(row.levelAfter);
        return Exec(query);
    }
    bool operator()(const ConnectionLossRow& row) const {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO connection_losses (time_ms) VALUES (?)"));
        query.addBindValue(static_cast<qlonglong>(row.timeMs));
        return Exec(query);
    }
};

} // namespace

bool FolderWritable(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".stats-probe-XXXXXX")));
    return probe.open();
}

StatsDatabase::StatsDatabase(Log log)
    : m_log(std::move(log)),
      m_connection(QStringLiteral("stats-write-") + QUuid::createUuid().toString(QUuid::Id128)) {}

StatsDatabase::~StatsDatabase() {
    Close();
}

bool StatsDatabase::Open(const QString& path) {
    m_path = path;
    if (!FolderWritable(QFileInfo(path).absolutePath())) {
        m_log(QStringLiteral("工作文件夹不可写，统计已关闭"));
        return false;
    }
    if (OpenFile())
        return true;
    if (MoveAside() && OpenFile())
        return true;
    Close();
    m_log(QStringLiteral("统计数据库无法打开，统计已关闭"));
    return false;
}

bool StatsDatabase::OpenFile() {
    Close();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_path);
    // A database held by another program is not waited for long: it is moved aside instead.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
    if (!m_db.open())
        return false;
    QSqlQuery query(m_db);
    // The writer only appends: a small page cache keeps the idle client's memory low.
    query.exec(QStringLiteral("PRAGMA cache_size=-128"));
    // A file that is no database fails here ("file is not a database"); damage deeper inside
    // fails a later write, which moves the file aside just the same.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        return false;
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next() ||
        query.value(0).toString().toLower() != QStringLiteral("wal"))
        return false;
    // In WAL mode a committed batch survives the program being killed; only a power cut may
    // lose the last ones.
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    query.exec(QStringLiteral("PRAGMA shrink_memory"));
    query.finish();
    if (!Migrate(m_db))
        return false;
    m_open = true;
    return true;
}

void StatsDatabase::Close() {
    m_open = false;
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool StatsDatabase::MoveAside() {
    Close();
    if (!QFileInfo::exists(m_path))
        return true;
    const QString aside =
        m_path + QStringLiteral(".broken-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    bool moved = QFile::rename(m_path, aside);
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QFile::rename(companion, aside + QLatin1String(suffix));
    }
    if (!moved) {
        m_log(QStringLiteral("统计数据库无法使用，也无法移开，统计已关闭"));
        return false;
    }
    m_log(QStringLiteral("统计数据库无法使用，已移到 %1，重新开始记录")
              .arg(QFileInfo(aside).fileName()));
    return true;
}

bool StatsDatabase::BeginSession(std::int64_t nowMs) {
    if (!m_open)
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO sessions (started_ms, last_ms) VALUES (?, ?)"));
    query.addBindValue(static_cast<qlonglong>(nowMs));
    query.addBindValue(static_cast<qlonglong>(nowMs));
    if (!query.exec())
        return false;
    m_sessionId = query.lastInsertId().toLongLong();
    m_sessionStartMs = nowMs;
    return true;
}

bool StatsDatabase::Write(const std::vector<StatRow>& rows, std::int64_t nowMs) {
    if (!m_open)
        return false;
    if (WriteOnce(rows, nowMs))
        return true;
    if (!MoveAside() || !OpenFile()) {
        Close();
        m_log(QStringLiteral("统计数据库无法打开，统计已关闭"));
        return false;
    }
    // The fresh database continues this session.
    if (!BeginSession(m_sessionStartMs))
        return false;
    return WriteOnce(rows, nowMs);
}

bool StatsDatabase::WriteOnce(const std::vector<StatRow>& rows, std::int64_t nowMs) {
    if (!m_db.transaction())
        return false;
    const RowWriter writer{m_db};
    bool ok = true;
    for (const StatRow& row : rows) {
        ok = std::visit(writer, row);
        if (!ok)
            break;
    }
    if (ok && m_sessionId >= 0) {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("UPDATE sessions SET last_ms = ? WHERE id = ?"));
        query.addBindValue(static_cast<qlonglong>(nowMs));
        query.addBindValue(m_sessionId);
        ok = query.exec();
    }
    if (!ok || !m_db.commit()) {
        m_db.rollback();
        return false;
    }
    return true;
}

} // namespace xy::stats
