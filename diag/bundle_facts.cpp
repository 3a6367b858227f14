/*
 * Builds two blocks of UTF-8 text, one of version lines and one of row counts for the statistics
 * databases found in a folder. Database work goes through WithDatabase, which opens a connection
 * under a fresh name, hands it to a lambda and removes it afterwards. The lambdas append to a
 * string of the calling function, so a failure shows up as a word or a question mark in the text
 * and never stops the rest.
 */
#include "bundle_facts.h"

#include "util/command_help.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace xy::diag {

namespace {

// A connection of its own for each use, removed after it.
template <typename Use> void WithDatabase(const QString& path, bool readOnly, Use use) {
    // A random name keeps this connection apart from the others in Qt's process-wide registry,
    // where a reused name would replace an existing one.
    const QString name = u"diag-"_s + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The inner block destroys the handle, and the lambda's queries are gone by then too;
        // removeDatabase warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        // The lambda runs even when the open failed, so each one must test its flag before it
        // queries.
        use(db, db.open());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString SqliteVersion() {
    QString version = u"unknown"_s;
    WithDatabase(u":memory:"_s, false, [&](QSqlDatabase& db, bool open) {
        QSqlQuery query(db);
        if (open && query.exec(u"select sqlite_version()"_s) && query.next())
            version = query.value(0).toString();
    });
    return version;
}

} // namespace

QByteArray VersionsText() {
    QString text;
    text += u"client: "_s + VersionText(u"xingye"_s).trimmed() + u'\n';
    text += u"Qt: "_s + QString::fromLatin1(qVersion()) + u'\n';
    text += u"libcurl: "_s + QString::fromLatin1(curl_version()) + u'\n';
    text += u"SQLite: "_s + SqliteVersion() + u'\n';
    text += u"OS: "_s + QSysInfo::prettyProductName() + u" ("_s + QSysInfo::kernelType() + u' ' +
            QSysInfo::kernelVersion() + u", "_s + QSysInfo::currentCpuArchitecture() + u")\n"_s;
    return text.toUtf8();
}

QByteArray StatisticsSummary(const QString& folder) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({u"stats-*.sqlite"_s}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return "没有统计数据库（stats-*.sqlite）。\n";
    QString text;
    for (const QFileInfo& file : files) {
        text += u"%1  %2 字节\n"_s.arg(file.fileName()).arg(file.size());
        WithDatabase(file.absoluteFilePath(), true, [&](QSqlDatabase& db, bool open) {
            QSqlQuery tables(db);
            // SQLite reads the header lazily: a file that is no database may open and fail only at
            // this first select, so both cases give the same line.
            if (!open || !tables.exec(u"select name from sqlite_master where type = 'table' "
                                      u"order by name"_s)) {
                text += u"  无法打开\n"_s;
                return;
            }
            QStringList names;
            while (tables.next())
                names.append(tables.value(0).toString());
            for (const QString& table : names) {
                QSqlQuery count(db);
                // The names come from the file itself: quoted as names, never as text.
                QString quoted = table;
                // Doubling the quotes keeps the name one identifier: a"b is sent as "a""b".
                quoted.replace(u'"', u"\"\""_s);
                const bool counted =
                    count.exec(u"select count(*) from \""_s + quoted + u'"') && count.next();
                // One arg call with both values fills the places in a single pass, so a table name
                // holding %2 is not filled in again.
                text += u"  %1: %2 行\n"_s.arg(table, counted ? count.value(0).toString() : u"?"_s);
            }
        });
    }
    return text.toUtf8();
}

} // namespace xy::diag
