// The status log kept in the working folder: each line with its time, in UTF-8, one line a line,
// the older part kept once when the file is full.

#include "session/status_log_file.h"
#include "util/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(StatusLogFile, KeepsEachLineWithItsTime) {
    QTemporaryDir dir;
    StatusLog log;
    const QDateTime at(QDate(2027, 1, 4), QTime(15, 30, 5));
    StatusLogFile file(dir.path(), log, [&] { return at; });
    log.AppendLog(GbkFromQString(u"登录成功"_s));
    // The log takes GBK while the file is UTF-8. The line break inside the text becomes one space,
    // so the entry stays on one line.
    log.AppendLog(GbkFromQString(u"两行\r\n合为一行"_s));
    EXPECT_EQ(QString::fromUtf8(Read(QDir(dir.path()).filePath(u"status.log"_s))),
              u"2027-01-04 15:30:05 登录成功\n2027-01-04 15:30:05 两行 合为一行\n"_s);
}

TEST(StatusLogFile, StartsAgainWhenFullKeepingTheOlderPartOnce) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"status.log"_s);
    {
        // The inner scope closes this file, which flushes it, before StatusLogFile is given the
        // same folder.
        QFile full(path);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        // Exactly kLimit bytes already counts as full: the next line goes to a new file.
        full.write(QByteArray(StatusLogFile::kLimit, 'x'));
    }
    StatusLog log;
    StatusLogFile file(dir.path(), log);
    log.AppendLog("after");
    EXPECT_EQ(QFileInfo(path + u".1"_s).size(), StatusLogFile::kLimit);
    EXPECT_TRUE(Read(path).endsWith(" after\n"));
    // The new file holds one line: 19 characters of time, a space, the five of the text and a line
    // feed make 26 bytes.
    EXPECT_LT(QFileInfo(path).size(), 100);
}

TEST(StatusLogFile, CostsNothingWhenTheFolderCannotBeWritten) {
    QTemporaryDir dir;
    StatusLog log;
    // The parent folder is absent too. The append neither creates it nor fails, and the log in
    // memory still gets the line.
    StatusLogFile file(dir.filePath(u"missing/folder"_s), log);
    log.AppendLog("line");
    EXPECT_FALSE(log.Content().empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(u"missing/folder/status.log"_s)));
}

} // namespace
