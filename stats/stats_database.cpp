/*
 * Writes batches of statistics rows to an SQLite file and starts a new file when the old one is
 * unusable. OpenFile brings up the connection, the journal mode and the tables; BeginSession and
 * Write then work on it through InsertSession and WriteOnce. These steps report a Trouble, which
 * Settle turns into the caller's DbStatus, while damage first leads through MoveAside to one more
 * attempt. m_sessionId and m_sessionStartMs outlast a single call, so that a fresh file can take
 * over the running session.
 */
#include "stats_database.h"

#include "game/award_amounts.h"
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

// An empty value becomes a null QVariant, which Qt binds as NULL, so the reader's
// count(exp_gained) can tell unknown from 0. The cast is needed where int64_t is long, for which
// QVariant has no constructor of its own.
QVariant Nullable(const std::optional<std::int64_t>& value) {
    return value ? QVariant(static_cast<qlonglong>(*value))
                 : QVariant(QMetaType::fromType<qlonglong>());
}

QVariant Nullable(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

// Runs statements prepared once for the connection with new values, bound in order from the
// first placeholder; the first one that fails leaves its error.
struct RowWriter {
    StatementCache& statements;
    QSqlError& error; // the failed statement's

    // Binds by position: the comma fold runs left to right, so for a temple run time_ms gets index
    // 0, method 1, map 2 and battles 3. The arguments must therefore follow the column list. error
    // is touched only on failure.
    template <typename... Values> bool Run(const QString& sql, const Values&... values) const {
        QSqlQuery* query = statements.Get(sql);
        if (query == nullptr) {
            error = statements.LastError();
            return false;
        }
        int index = 0;
        (query->bindValue(index++, QVariant(values)), ...);
        const bool ok = query->exec();
        if (!ok)
            error = query->lastError();
        // The statement stays cached for the next row, so it is reset here and not left active;
        // its error has been copied before that.
        query->finish();
        return ok;
    }

    bool operator()(const BattleRow& row) const {
        return Run(
            QStringLiteral("INSERT INTO battles (time_ms, kind, map, monster, skill, pet_species, "
                           "pet_slot, level_before, exp_before, level_after, exp_after, exp_to_go, "
                           "exp_gained, cut) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            static_cast<qlonglong>(row.timeMs), static_cast<int>(row.kind), row.map, row.monster,
            row.skill, row.petSpecies, row.petSlot, Nullable(row.levelBefore),
            Nullable(row.experienceBefore), Nullable(row.levelAfter), Nullable(row.experienceAfter),
            Nullable(row.toGoAfter), Nullable(row.experienceGained), row.cut ? 1 : 0);
    }
    bool operator()(const TempleRunRow& row) const {
        return Run(QStringLiteral("INSERT INTO temple_runs (time_ms, method, map, battles) "
                                  "VALUES (?, ?, ?, ?)"),
                   static_cast<qlonglong>(row.timeMs), row.method, row.map, row.battles);
    }
    // stamina goes into the column named power, which StatsReader::Period sums.
    bool operator()(const CreditCycleRow& row) const {
        const AwardAmounts& amounts = row.award.amounts;
        return Run(QStringLiteral("INSERT INTO credit_cycles (time_ms, game, succeeded, money, "
                                  "credits, power, intellect, charm) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   static_cast<qlonglong>(row.timeMs), row.award.gameId,
                   row.award.succeeded ? 1 : 0, amounts.money, amounts.credits, amounts.stamina,
                   amounts.intellect, amounts.charm);
    }
    bool operator()(const LevelUpRow& row) const {
        return Run(QStringLiteral("INSERT INTO level_ups (time_ms, pet_species, pet_slot, "
                                  "level_before, level_after) VALUES (?, ?, ?, ?, ?)"),
                   static_cast<qlonglong>(row.timeMs), row.petSpecies, row.petSlot, row.levelBefore,
                   row.levelAfter);
    }
    bool operator()(const ConnectionLossRow& row) const {
        return Run(QStringLiteral("INSERT INTO connection_losses (time_ms) VALUES (?)"),
                   static_cast<qlonglong>(row.timeMs));
    }
};

} // namespace

bool FolderWritable(const QString& folder) {
    // Tries a real file, since SQLite must also create its -wal and -shm files there;
    // QTemporaryFile removes the probe when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".stats-probe-XXXXXX")));
    return probe.open();
}

// Qt keeps connections by name for the whole process; the UUID stops two databases from replacing
// each other's.
StatsDatabase::StatsDatabase(Log log)
    : m_log(std::move(log)),
      m_connection(QStringLiteral("stats-write-") + QUuid::createUuid().toString(QUuid::Id128)) {}

StatsDatabase::~StatsDatabase() {
    Close();
}

DbStatus StatsDatabase::Open(const QString& path) {
    m_path = path;
    if (!FolderWritable(QFileInfo(path).absolutePath())) {
        m_log(QStringLiteral("工作文件夹不可写，统计已关闭"));
        return DbStatus::Off;
    }
    const Trouble trouble = OpenFile();
    // One fresh start per call: if the new file is reported damaged too, Settle ends in Off and no
    // further file is moved.
    if (trouble == Trouble::Damaged)
        return MoveAside() ? Settle(OpenFile()) : DbStatus::Off;
    return Settle(trouble);
}

DbStatus StatsDatabase::Settle(Trouble trouble) {
    switch (trouble) {
    case Trouble::None:
        return DbStatus::Ok;
    // Locked and NoRoom leave the connection as it is: already closed after a failed opening,
    // still open after a failed write.
    case Trouble::Locked:
        return DbStatus::Locked;
    case Trouble::NoRoom:
        return DbStatus::NoRoom;
    case Trouble::ReadOnly:
        Close();
        m_log(QStringLiteral("统计数据库只读或无法打开，统计已关闭"));
        return DbStatus::Off;
    case Trouble::Damaged:
        break;
    }
    // Damaged again right after a fresh start: something other than the file is wrong.
    Close();
    m_log(QStringLiteral("统计数据库无法打开，统计已关闭"));
    return DbStatus::Off;
}

Trouble StatsDatabase::OpenFile() {
    Close();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_path);
    // A database held by another program is not waited for here: the caller tries again later,
    // and the end of the program is never held up by it.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
    const auto fail = [this](const QSqlError& error) {
        const Trouble trouble = TroubleOf(error);
        Close();
        // A missing result row may come without an error. None must not leave here, or the callers
        // would take the closed database for an open one.
        return trouble == Trouble::None ? Trouble::Damaged : trouble;
    };
    if (!m_db.open())
        return fail(m_db.lastError());
    QSqlQuery query(m_db);
    // The writer only appends: a small page cache keeps the idle client's memory low.
    query.exec(QStringLiteral("PRAGMA cache_size=-128"));
    // A file that is no database fails here ("file is not a database"); damage deeper inside
    // fails a later write with SQLite's own verdict.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        return fail(query.lastError());
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next())
        return fail(query.lastError());
    // A file SQLite could open for reading only keeps its old journal without a word.
    if (query.value(0).toString().toLower() != QStringLiteral("wal")) {
        Close();
        return Trouble::ReadOnly;
    }
    // In WAL mode a committed batch survives the program being killed; only a power cut may
    // lose the last ones.
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    query.exec(QStringLiteral("PRAGMA shrink_memory"));
    query.finish();
    // Migrate answers with an invalid error on success. m_open is set only after it, so no write
    // reaches tables that are not up to date.
    if (const QSqlError error = Migrate(m_db); error.isValid())
        return fail(error);
    m_statements.Attach(m_db);
    m_open = true;
    return Trouble::None;
}

void StatsDatabase::Close() {
    m_open = false;
    // Qt wants the queries and copies of a connection gone before removeDatabase, hence the order:
    // cached statements, m_db, then the name. The isValid check lets Close run repeatedly.
    // m_sessionId stays, since the session's row is still in the file.
    m_statements.Clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool StatsDatabase::MoveAside() {
    Close();
    // The row with this id goes away with the old file; -1 keeps WriteOnce from updating a row of
    // the new file by it.
    m_sessionId = -1;
    if (!QFileInfo::exists(m_path))
        return true;
    const QString aside =
        m_path + QStringLiteral(".broken-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    bool moved = QFile::rename(m_path, aside);
    // The write-ahead log belongs to the file it was written for, so it moves along under the
    // matching name and does not lie beside the fresh database.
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

DbStatus StatsDatabase::BeginSession(std::int64_t nowMs) {
    // Stored before anything can fail, because StartAfresh inserts the session again with its
    // first start time.
    m_sessionStartMs = nowMs;
    if (!m_open)
        return DbStatus::Off;
    const Trouble trouble = InsertSession();
    return trouble == Trouble::Damaged ? StartAfresh() : Settle(trouble);
}

Trouble StatsDatabase::InsertSession() {
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO sessions (started_ms, last_ms) VALUES (?, ?)"));
    query.addBindValue(static_cast<qlonglong>(m_sessionStartMs));
    query.addBindValue(static_cast<qlonglong>(m_sessionStartMs));
    if (!query.exec())
        return TroubleOf(query.lastError());
    m_sessionId = query.lastInsertId().toLongLong();
    return Trouble::None;
}

DbStatus StatsDatabase::StartAfresh() {
    if (!MoveAside())
        return DbStatus::Off;
    if (const DbStatus opened = Settle(OpenFile()); opened != DbStatus::Ok)
        return opened;
    return Settle(InsertSession());
}

DbStatus StatsDatabase::Write(const std::vector<StatRow>& rows, std::int64_t nowMs) {
    if (!m_open)
        return DbStatus::Off;
    Trouble trouble = WriteOnce(rows, nowMs);
    if (trouble == Trouble::Damaged) {
        if (const DbStatus fresh = StartAfresh(); fresh != DbStatus::Ok)
            return fresh;
        // The fresh file holds none of this batch, so all rows are written again without doubling.
        // If this attempt reports damage too, Settle turns the statistics off.
        trouble = WriteOnce(rows, nowMs);
    }
    return Settle(trouble);
}

Trouble StatsDatabase::WriteOnce(const std::vector<StatRow>& rows, std::int64_t nowMs) {
    // Begun and committed by statement, not by the driver, so that a failure keeps SQLite's code;
    // IMMEDIATE takes the write lock at once, so a held database fails before any row.
    QSqlError error;
    const RowWriter writer{m_statements, error};
    if (!writer.Run(QStringLiteral("BEGIN IMMEDIATE")))
        return TroubleOf(error);
    bool ok = true;
    for (const StatRow& row : rows) {
        // visit picks the operator() for the row's type; a type added to StatRow without one does
        // not compile.
        ok = std::visit(writer, row);
        if (!ok)
            break;
    }
    // m_sessionId is -1 while no session row is stored; the rows are then written alone.
    if (ok && m_sessionId >= 0)
        ok = writer.Run(QStringLiteral("UPDATE sessions SET last_ms = ? WHERE id = ?"),
                        static_cast<qlonglong>(nowMs), m_sessionId);
    if (ok)
        ok = writer.Run(QStringLiteral("COMMIT"));
    if (!ok) {
        // Undoes the rows already inserted, so the caller can hand in the same batch again. It
        // runs on a query of its own, which leaves error with the first failure's verdict.
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        const Trouble trouble = TroubleOf(error);
        return trouble == Trouble::None ? Trouble::Damaged : trouble;
    }
    return Trouble::None;
}

} // namespace xy::stats
