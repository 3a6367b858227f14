#pragma once

// The statistics database's tables, as a list of migrations: a database at schema version n gets
// migrations n+1 … last, each in one transaction, and its version recorded in schema_version.

#include <QSqlDatabase>
#include <QSqlError>

namespace xy::stats {

// The schema version a fresh database ends up with.
int LatestSchemaVersion();

// The database's schema version: 0 for an empty database, -1 when it cannot be read.
int SchemaVersion(QSqlDatabase& db);

// Brings the database to the latest version. An invalid error when that worked; otherwise the
// failed statement's error (nothing of the failed migration stays), or an error without a SQLite
// code when the database's version cannot be read or is newer than this program knows.
QSqlError Migrate(QSqlDatabase& db);

} // namespace xy::stats
