/*
 * Holds the table definitions as lists of SQL statements and applies the ones a database still
 * lacks. Migrate asks SchemaVersion where the database stands, then runs one list per step, each
 * in a transaction that also raises the stored version by one. The number of lists is the latest
 * version, so appending a list is all it takes to define a new one.
 */
#include "stats_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace xy::stats {

namespace {

// Migration i brings a database from version i to version i + 1. Append, never change.
const std::vector<std::vector<const char*>>& Migrations() {
    // The first list has to create schema_version and its one row: Migrate ends each step, this
    // one included, with an UPDATE that fails without the table and changes nothing without the
    // row.
    static const std::vector<std::vector<const char*>> migrations = {
        {
            "CREATE TABLE schema_version (version INTEGER NOT NULL)",
            "INSERT INTO schema_version (version) VALUES (0)",
            "CREATE TABLE sessions (id INTEGER PRIMARY KEY, started_ms INTEGER NOT NULL, "
            "last_ms INTEGER NOT NULL)",
            "CREATE TABLE battles (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
            "kind INTEGER NOT NULL, map INTEGER, monster INTEGER, skill INTEGER, "
            "pet_species INTEGER, pet_slot INTEGER, level_before INTEGER, exp_before INTEGER, "
            "level_after INTEGER, exp_after INTEGER, exp_to_go INTEGER, exp_gained INTEGER)",
            "CREATE INDEX battles_by_time ON battles (time_ms)",
            "CREATE TABLE temple_runs (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
            "method INTEGER NOT NULL, map INTEGER, battles INTEGER NOT NULL)",
            "CREATE TABLE credit_cycles (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
            "game INTEGER, succeeded INTEGER NOT NULL, money INTEGER NOT NULL, "
            "credits INTEGER NOT NULL, power INTEGER NOT NULL, intellect INTEGER NOT NULL, "
            "charm INTEGER NOT NULL)",
            "CREATE TABLE level_ups (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
            "pet_species INTEGER, pet_slot INTEGER, level_before INTEGER NOT NULL, "
            "level_after INTEGER NOT NULL)",
            "CREATE TABLE connection_losses (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL)",
        },
        // The window's sums over days read the experience from the index alone.
        {
            "DROP INDEX battles_by_time",
            "CREATE INDEX battles_by_time_gained ON battles (time_ms, exp_gained)",
        },
        // A battle that a lost connection cut is kept, marked, with its experience unknown.
        {
            "ALTER TABLE battles ADD COLUMN cut INTEGER NOT NULL DEFAULT 0",
        },
    };
    return migrations;
}

} // namespace

int LatestSchemaVersion() {
    return static_cast<int>(Migrations().size());
}

// Looks in sqlite_master first, because selecting from a missing table is an error and an empty
// database would then pass for an unreadable one. A schema_version table without a row gives -1.
int SchemaVersion(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                   "name = 'schema_version'")) ||
        !query.next())
        return -1;
    if (query.value(0).toInt() == 0)
        return 0;
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QSqlError Migrate(QSqlDatabase& db) {
    int version = SchemaVersion(db);
    if (version < 0 || version > LatestSchemaVersion())
        return QSqlError(QStringLiteral("unknown schema version"), {}, QSqlError::UnknownError);
    // A database at version 1 runs lists 1 and 2 and ends at 3; one already at 3 skips the loop.
    // Steps committed before a failure stay, so the next call resumes after them.
    for (; version < LatestSchemaVersion(); ++version) {
        // Begun and committed by statement, not by the driver, so that a failure keeps its code.
        QSqlQuery query(db);
        // IMMEDIATE takes SQLite's write lock now, so a competing writer shows up here, before any
        // statement of the step has run.
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return query.lastError();
        bool ok = true;
        // Once a statement fails, ok short-circuits the rest, COMMIT included, so query still
        // holds that statement's error below.
        for (const char* statement : Migrations()[static_cast<std::size_t>(version)])
            ok = ok && query.exec(QString::fromLatin1(statement));
        ok = ok &&
             query.exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(version + 1));
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        if (!ok) {
            // Copied before the ROLLBACK, which runs on a query of its own and also ends a
            // transaction whose COMMIT failed.
            const QSqlError error = query.lastError();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return error;
        }
    }
    return {};
}

} // namespace xy::stats
