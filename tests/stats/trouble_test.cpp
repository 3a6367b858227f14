// The recorder when its database is in brief trouble (held by another program, a disk without
// room) and when it cannot be written at all (a read-only file, a folder in its place): what
// reaches the database, what the status log says, and that nothing is moved aside.

#include "stats/sqlite_trouble.h"
#include "stats/stats_recorder.h"
#include "tests/stats/stats_test_support.h"
#include "tests/support/full_disk.h"
#include "tests/support/log_lines.h"
#include "tests/support/read_only_mount.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace std::chrono_literals;
using namespace xy;
using namespace xy::stats;
using namespace xy::stats::test;

namespace {

// The tests compare the log with these texts as whole lines, so a change of wording in the
// recorder has to be made here too.
const QString kLockedLine = QStringLiteral("统计数据库被其他程序占用，记录暂存在内存中，稍后重试");
const QString kNoRoomLine =
    QStringLiteral("统计数据库写入失败（磁盘已满？），记录暂存在内存中，稍后重试");
const QString kOffLine = QStringLiteral("统计数据库只读或无法打开，统计已关闭");

// A second program's connection that holds the database's write lock until it is let go.
class Holder {
public:
    // BEGIN IMMEDIATE takes the write lock at once, without writing a row; a plain BEGIN would
    // take no lock before its first statement. The connection's name is fixed, so one Holder at a
    // time may exist.
    explicit Holder(const QString& path) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        m_db.setDatabaseName(path);
        m_held = m_db.open() && QSqlQuery(m_db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // removeDatabase needs every QSqlDatabase object of the connection gone, so the member is
    // replaced by an empty one first.
    ~Holder() {
        LetGo();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    bool Held() const { return m_held; }
    // May be called by hand and again by the destructor: m_held keeps the second call from rolling
    // back again. The query is a temporary that ends with its statement, before the connection is
    // closed.
    void LetGo() {
        if (m_held)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        m_held = false;
        m_db.close();
    }

private:
    QSqlDatabase m_db;
    bool m_held = false;
};

class StatsTrouble : public testing::Test {
protected:
    QString Path() const { return folder.filePath(QStringLiteral("stats-123456.sqlite")); }
    // The fixed clock and the short retries (5 ms growing to at most 20 ms) let several tries pass
    // within a wait of some hundred milliseconds. The log callback uses the fixture, so a recorder
    // has to end before it.
    std::unique_ptr<StatsRecorder> Make(std::size_t queueLimit = 100'000) {
        return std::make_unique<StatsRecorder>(
            StatsRecorder::Options{.path = Path(),
                                   .log = [this](const QString& line) { log.Add(line); },
                                   .clock = [] { return std::int64_t{1'000'000}; },
                                   .queueLimit = queueLimit,
                                   .firstRetry = 5ms,
                                   .longestRetry = 20ms});
    }
    QStringList MovedAside() const {
        return QDir(folder.path()).entryList({QStringLiteral("stats-123456.sqlite.broken-*")});
    }

    // gtest builds a new fixture for each test, so tests share neither files nor lines. Cases
    // looped over inside one test do share them and have to clear them themselves.
    QTemporaryDir folder;
    xy::test::LogLines log;
};

struct HeldCase {
    const char* name;
    std::size_t queueLimit;
    int rowsWhileHeld;
    // Rows that arrive during the hold and still reach the database; the row written before the
    // hold is not counted here.
    qlonglong rowsKept;
    QStringList extraLines;
};

TEST_F(StatsTrouble, ADatabaseHeldByAnotherProgramKeepsTheRowsAndTakesThemOnceFree) {
    // In the second case five rows meet a queue of two: two are kept, 5 - 2 = 3 are reported as
    // dropped, and the table ends with 1 + 2 = 3 rows.
    const HeldCase cases[] = {
        {"every row waits", 100'000, 3, 3, {}},
        {"past the bound the rest are counted",
         2,
         5,
         2,
         {QStringLiteral("统计待写记录超过 2 条，已丢弃 3 条")}},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's recorder and Holder ended with the loop body, so its database can be
        // deleted and this case starts from nothing.
        QFile::remove(Path());
        log.Clear();
        auto recorder = Make(c.queueLimit);
        // One row goes through before the hold, so the database and its session exist when the
        // Holder opens the file.
        recorder->ConnectionLost();
        ASSERT_TRUE(recorder->Flush(10s));
        Holder holder(Path());
        ASSERT_TRUE(holder.Held());

        for (int i = 0; i < c.rowsWhileHeld; ++i)
            recorder->ConnectionLost();
        // Waiting for the line makes sure that the recorder has run into the lock before the
        // checks below.
        ASSERT_TRUE(log.WaitFor(kLockedLine));
        // Several tries go by meanwhile; none of them writes or says anything more.
        EXPECT_FALSE(recorder->Flush(300ms));
        // The dropped rows of the second case are not mentioned yet: their line is expected after
        // the release.
        EXPECT_EQ(log.Lines(), QStringList{kLockedLine});

        holder.LetGo();
        ASSERT_TRUE(recorder->Flush(10s));
        EXPECT_TRUE(recorder->Enabled());
        EXPECT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 1 + c.rowsKept);
        EXPECT_EQ(QueryCount(Path(), QStringLiteral("sessions")), 1); // the same database
        EXPECT_TRUE(MovedAside().isEmpty());
        EXPECT_EQ(log.Lines(), QStringList{kLockedLine} + c.extraLines);
    }
}

// The recorder's destructor runs while the lock is still held. It has to give up the two waiting
// rows, name their number in the log and return, not retry until the lock is free.
TEST_F(StatsTrouble, ARecorderEndingWhileTheDatabaseIsHeldSaysWhatIsLostAndDoesNotWait) {
    auto recorder = Make();
    // Nothing is queued yet; the flush lets the recorder finish its start with the database before
    // the Holder asks for the lock.
    ASSERT_TRUE(recorder->Flush(10s));
    Holder holder(Path());
    ASSERT_TRUE(holder.Held());
    recorder->ConnectionLost();
    recorder->ConnectionLost();
    ASSERT_TRUE(log.WaitFor(kLockedLine));
    const auto start = std::chrono::steady_clock::now();
    recorder.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(log.Lines(),
              (QStringList{kLockedLine, QStringLiteral("统计数据库仍无法写入，2 条记录未能保存")}));
    EXPECT_TRUE(MovedAside().isEmpty());
}

TEST_F(StatsTrouble, AFullDiskKeepsTheRowsAndTheSameDatabaseGoesOnOnceThereIsRoom) {
    auto recorder = Make();
    recorder->ConnectionLost();
    ASSERT_TRUE(recorder->Flush(10s));
    {
        // The limit of zero bytes holds for the whole process, not just for the database, so
        // nothing in this scope may depend on writing a file. The end of the scope restores the
        // old limit.
        xy::test::FullDisk full;
        ASSERT_TRUE(full.Active());
        for (int i = 0; i < 50; ++i)
            recorder->ConnectionLost();
        ASSERT_TRUE(log.WaitFor(kNoRoomLine));
        EXPECT_FALSE(recorder->Flush(100ms));
    }
    ASSERT_TRUE(recorder->Flush(10s));
    EXPECT_TRUE(recorder->Enabled());
    // The recorder ends before the file is read, so the checks see what it left behind: the first
    // row and the 50 of the full disk, 51 in all.
    recorder.reset();
    EXPECT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 51);
    EXPECT_EQ(QueryCount(Path(), QStringLiteral("sessions")), 1);
    // SQLite answers this check with the single row "ok" when it finds no damage, so the failed
    // writes left the file whole.
    EXPECT_EQ(QueryRows(Path(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(),
              QStringLiteral("ok"));
    EXPECT_TRUE(MovedAside().isEmpty());
    EXPECT_EQ(log.Lines(), QStringList{kNoRoomLine});
}

TEST_F(StatsTrouble, ADatabaseThatCannotBeWrittenTurnsStatisticsOffWithOneLineAndStaysAsItWas) {
    // The folder in the database's place cannot be opened by anyone; the read-only file needs a
    // read-only mount, as permissions do not hold the superuser back.
    struct Case {
        const char* name;
        bool readOnlyFile;
    };
    for (const Case& c :
         {Case{"a folder in its place", false}, Case{"a read-only database", true}}) {
        SCOPED_TRACE(c.name);
        // The first case leaves a folder at this path and a database would be a file, so both
        // kinds are removed.
        QDir(Path()).removeRecursively();
        QFile::remove(Path());
        log.Clear();
        std::unique_ptr<xy::test::ReadOnlyMount> readOnly;
        if (c.readOnlyFile) {
            // The temporary recorder ends with this statement, and its destructor gets the row
            // into the database; the next line confirms that before the file is made read-only.
            Make()->ConnectionLost();
            ASSERT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 1);
            readOnly = std::make_unique<xy::test::ReadOnlyMount>(Path());
            // Without the mount, an ordinary user is held back by permissions. The superuser is
            // not, so the test is skipped there, after the folder case has already run.
            if (!readOnly->Active() && geteuid() != 0)
                QFile::setPermissions(Path(), QFile::ReadOwner);
            else if (!readOnly->Active())
                GTEST_SKIP() << "no read-only mount here; SqliteTrouble covers the verdict";
        } else {
            ASSERT_TRUE(QDir().mkpath(Path()));
        }
        {
            auto recorder = Make();
            recorder->ConnectionLost();
            // The flush succeeds although nothing was written: a recorder that is off has no rows
            // left to wait for. Enabled() is what tells the two apart.
            ASSERT_TRUE(recorder->Flush(10s));
            EXPECT_FALSE(recorder->Enabled());
        }
        EXPECT_EQ(log.Lines(), QStringList{kOffLine});
        EXPECT_TRUE(MovedAside().isEmpty());
        // The mount has to go before the folder is cleaned up, since a file that is a mount point
        // cannot be deleted.
        readOnly.reset();
        if (c.readOnlyFile) {
            // Still the row from before the mount; the second recorder's row was not added.
            EXPECT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 1);
        }
    }
}

TEST(SqliteTrouble, EveryResultCodeIsWaitedOutMovedAsideOrTurnsStatisticsOff) {
    struct Case {
        const char* code;
        xy::stats::Trouble trouble;
    };
    // SQLite's extended codes carry the primary code in their low byte: 517 is 5 + 2 * 256 and 778
    // is 10 + 3 * 256, so each gets the verdict of its primary code.
    const Case cases[] = {
        {"5", xy::stats::Trouble::Locked},   {"6", xy::stats::Trouble::Locked},
        {"517", xy::stats::Trouble::Locked}, {"13", xy::stats::Trouble::NoRoom},
        {"10", xy::stats::Trouble::NoRoom},  {"778", xy::stats::Trouble::NoRoom},
        {"8", xy::stats::Trouble::ReadOnly}, {"14", xy::stats::Trouble::ReadOnly},
        {"11", xy::stats::Trouble::Damaged}, {"26", xy::stats::Trouble::Damaged},
        {"1", xy::stats::Trouble::Damaged},  {"", xy::stats::Trouble::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The driver hands SQLite's code over as text, the fourth argument here; the two texts
        // before it play no part in the expected verdicts.
        const QSqlError error(QStringLiteral("driver"), QStringLiteral("database"),
                              QSqlError::StatementError, QString::fromLatin1(c.code));
        EXPECT_EQ(TroubleOf(error), c.trouble);
    }
    // A default QSqlError is of type NoError, which has to be told from an error whose code is not
    // recognised.
    EXPECT_EQ(TroubleOf(QSqlError()), xy::stats::Trouble::None);
}

} // namespace
