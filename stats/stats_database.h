#pragma once

// The writing side of a statistics database: one Qt SQL connection of the thread that opens it
// (Qt's connections belong to their thread), WAL journal, rows written in batches.
//
// Trouble is told apart by SQLite's own verdict. A database held by another program or a disk
// without room is answered with Locked or NoRoom and left as it is: the caller keeps its rows and
// tries again later. A file that is no database, that SQLite finds damaged or whose tables are not
// this program's is moved aside with one log line and a fresh one takes its place. A database or
// folder that cannot be written turns the statistics off with one log line.

#include "stats/sqlite_trouble.h"
#include "stats/stat_rows.h"
#include "stats/statement_cache.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace xy::stats {

enum class DbStatus {
    Ok,
    Locked, // another program holds the database: try again later
    NoRoom, // the disk refused the write: try again later
    Off,    // the statistics are off (one log line said why)
};

class StatsDatabase {
public:
    using Log = std::function<void(const QString& line)>;

    // The connection gets a name of its own; the file is opened by Open.
    explicit StatsDatabase(Log log);
    ~StatsDatabase();
    StatsDatabase(const StatsDatabase&) = delete;
    StatsDatabase& operator=(const StatsDatabase&) = delete;

    // Opens (or creates) the file and brings its tables up to date. After Locked or NoRoom the
    // database is not open and Open may be called again.
    DbStatus Open(const QString& path);
    bool IsOpen() const { return m_open; }

    // Starts this session's row in sessions; Locked or NoRoom leave it to be started again.
    DbStatus BeginSession(std::int64_t nowMs);
    bool SessionBegun() const { return m_sessionId >= 0; }
    // Writes the rows and the session's last time in one transaction. Locked and NoRoom write
    // nothing. A damaged database is moved aside and the rows go into a fresh one, which
    // continues this session.
    DbStatus Write(const std::vector<StatRow>& rows, std::int64_t nowMs);

    const QString& Path() const { return m_path; }

private:
    Trouble OpenFile();
    void Close();
    bool MoveAside();
    Trouble InsertSession();
    Trouble WriteOnce(const std::vector<StatRow>& rows, std::int64_t nowMs);
    // The status for trouble that is not damage; logs the line that turns the statistics off.
    DbStatus Settle(Trouble trouble);
    // Moves a damaged database aside and opens a fresh one that continues this session.
    DbStatus StartAfresh();

    Log m_log;
    QString m_connection;
    QString m_path;
    QSqlDatabase m_db;
    StatementCache m_statements;
    bool m_open = false;
    qint64 m_sessionId = -1;
    std::int64_t m_sessionStartMs = 0;
};

// Whether a file can be made in the folder.
bool FolderWritable(const QString& folder);

} // namespace xy::stats
