#pragma once

// The facts a diagnostics bundle gathers besides the folder's files: the versions of the client,
// Qt, libcurl, SQLite and the system, and a summary of the statistics databases.

#include <QByteArray>
#include <QString>

namespace xy::diag {

QByteArray VersionsText();

// One block a stats-*.sqlite file of the folder: its size and the rows of each table, read
// without writing; a file that cannot be opened is said so.
QByteArray StatisticsSummary(const QString& folder);

} // namespace xy::diag
