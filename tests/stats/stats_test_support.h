#pragma once

// Reading a statistics database back in the tests, on a connection of their own.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

#include <vector>

namespace xy::stats::test {

// Every row of the query, each a list of its columns; nothing when the query fails.
inline std::vector<QVariantList> QueryRows(const QString& path, const QString& sql) {
    std::vector<QVariantList> rows;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QVariantList row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row.append(query.value(i));
                    rows.push_back(row);
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

inline qlonglong QueryCount(const QString& path, const QString& table) {
    const auto rows = QueryRows(path, QStringLiteral("SELECT count(*) FROM ") + table);
    return rows.empty() ? -1 : rows[0][0].toLongLong();
}

} // namespace xy::stats::test
