#pragma once

// Statements prepared once per connection and run again with new values: preparing costs more
// than running (SQLite parses the text, Qt rewrites its placeholders), and the writer runs the
// same few statements for every battle.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <memory>

namespace xy::stats {

class StatementCache {
public:
    // Statements are prepared on this connection from now on.
    void Attach(const QSqlDatabase& db);
    // Forgets every statement and the connection: to be called before the connection closes.
    void Clear();

    // The statement prepared on the attached connection, or null when it cannot be prepared
    // (LastError() says why; nothing is kept then, so the next call tries again).
    QSqlQuery* Get(const QString& sql);
    QSqlError LastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    QSqlError m_error;
};

} // namespace xy::stats
