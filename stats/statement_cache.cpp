/*
 * Prepares each SQL text once per connection and hands out the kept query; the map owns it, so
 * pointers from Get end with Clear.
 */
#include "statement_cache.h"

namespace xy::stats {

void StatementCache::Attach(const QSqlDatabase& db) {
    Clear();
    m_db = db;
}

void StatementCache::Clear() {
    // Queries go first, since each holds the connection too.
    m_statements.clear();
    // No copy of the connection may outlive it.
    m_db = QSqlDatabase();
}

QSqlQuery* StatementCache::Get(const QString& sql) {
    if (const auto found = m_statements.find(sql); found != m_statements.end())
        return found->second.get();
    auto query = std::make_unique<QSqlQuery>(m_db);
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        m_error = query->lastError();
        return nullptr;
    }
    return m_statements.emplace(sql, std::move(query)).first->second.get();
}

} // namespace xy::stats
