#pragma once

// The writing side of a statistics database: one Qt SQL connection of the thread that opens it
// (Qt's connections belong to their thread), WAL journal, rows written in batches.
//
// A database that cannot be used (locked by another program, damaged, of an unknown version) is
// moved aside with one log line and a fresh one takes its place; a folder where nothing can be
// written turns the statistics off with one log line.

#include "stats/stat_rows.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace xy::stats {

class StatsDatabase {
public:
    using Log = std::function<void(const QString& line)>;

    // The connection gets a name of its own; the file is opened by Open.
    explicit StatsDatabase(Log log);
    ~StatsDatabase();
    StatsDatabase(const StatsDatabase&) = delete;
    StatsDatabase& operator=(const StatsDatabase&) = delete;

    // Opens (or creates) the file and brings its tables up to date; false when the statistics
    // are off.
    bool Open(const QString& path);
    bool IsOpen() const { return m_open; }

    // Starts this session's row in sessions.
    bool BeginSession(std::int64_t nowMs);
    // Writes the rows and the session's last time in one transaction. A failed write moves the
    // database aside and writes the rows into the fresh one; false when that fails too.
    bool Write(const std::vector<StatRow>& rows, std::int64_t nowMs);

    const QString& Path() const { return m_path; }

private:
    bool OpenFile();
    void Close();
    bool MoveAside();
    bool WriteOnce(const std::vector<StatRow>& rows, std::int64_t nowMs);

    Log m_log;
    QString m_connection;
    QString m_path;
    QSqlDatabase m_db;
    bool m_open = false;
    qint64 m_sessionId = -1;
    std::int64_t m_sessionStartMs = 0;
};

// Whether a file can be made in the folder.
bool FolderWritable(const QString& folder);

} // namespace xy::stats
