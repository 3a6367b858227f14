// The recorder against a real database file: what a battle's row holds depending on when the bag
// list after it comes, level-ups, and a database that a killed program, a damaged file or a
// folder where nothing can be written leaves behind.

#include "stats/stats_database.h"
#include "stats/stats_recorder.h"
#include "stats/stats_schema.h"
#include "tests/stats/stats_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace xy;
using namespace xy::stats;
using namespace xy::stats::test;

namespace {

// A level needs 100 × its number.
std::int64_t TestNeed(int level) {
    // Level 12 needs 1200. Levels outside 1 to 99 need 0.
    return level >= 1 && level < 100 ? 100 * level : 0;
}

// The bag list tells what is still missing, not what was gained, so the experience is turned round
// here: level 12 with 50 gives 1200 - 50 = 1150 to go. The recorder has to undo this with the same
// TestNeed. The pet sits in the first of six places and the others stay empty.
PetBag BagWithPet(int species, int level, std::int64_t experience) {
    PetRecord pet;
    pet.number = QString::number(species).rightJustified(3, u'0').toStdString();
    pet.level = std::to_string(level);
    pet.experienceToGo = std::to_string(TestNeed(level) - experience);
    PetBag bag;
    bag.pets = {pet, {}, {}, {}, {}, {}};
    bag.count = 1;
    return bag;
}

// Runs a recorder on a file in a temporary folder, with a clock that the tests set by hand. The
// tests keep the recorder in an inner block and read most rows only after it ends, because its
// destruction has to bring everything still pending into the file.
class Recorder : public testing::Test {
protected:
    QString Path() const { return folder.filePath(QStringLiteral("stats-123456.sqlite")); }
    // An empty path means the usual file. The callbacks hold this fixture, so the recorder must
    // not outlive it.
    std::unique_ptr<StatsRecorder> Make(QString path = {}) {
        return std::make_unique<StatsRecorder>(
            StatsRecorder::Options{.path = path.isEmpty() ? Path() : path,
                                   .log = [this](const QString& line) { logLines.append(line); },
                                   .levelNeed = TestNeed,
                                   .clock = [this] { return clockMs.load(); }});
    }
    // level_before, exp_before, level_after, exp_after, exp_gained of every battle, in order.
    std::vector<QVariantList> Battles() const {
        // The tests reach these columns by position: 0 and 1 are the state before the battle, 2
        // and 3 the state after it, 4 the gain.
        return QueryRows(Path(), QStringLiteral("SELECT level_before, exp_before, level_after, "
                                                "exp_after, exp_gained FROM battles ORDER BY id"));
    }

    QTemporaryDir folder;
    // There is no lock around this list, so it is read only once the recorder is gone.
    QStringList logLines;
    // Atomic, so that a test can move the time while the recorder may be reading it.
    std::atomic<std::int64_t> clockMs{1'000'000};
    const BattleFacts wild{.map = 72, .monster = 240, .skill = 0x012E};
};

const QVariant Null = QVariant(QMetaType::fromType<qlonglong>());

// One case of the pairing test. known says whether the row must hold the state after the battle
// and the gain.
struct ListTiming {
    const char* name;
    // 0: no list, 1: the list before the run ends, 2: the list after it
    int when;
    bool known;
};

TEST_F(Recorder, ABattleIsPairedWithTheBagListAfterItWhetherItComesBeforeOrAfterTheRunEnds) {
    const ListTiming cases[] = {
        {"list during the run", 1, true},
        {"list after the run", 2, true},
        {"no list", 0, false},
    };
    for (const ListTiming& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file. Otherwise the rows of the case before would be counted
        // too.
        QFile::remove(Path());
        {
            auto recorder = Make();
            // The last list before the start gives the state before the battle: level 12 with 50.
            recorder->PetBagListed(BagWithPet(1, 12, 50));
            recorder->BattlesStarted(wild);
            // A list that comes while the run is still open already counts as the state after the
            // battle.
            if (c.when == 1)
                recorder->PetBagListed(BagWithPet(1, 12, 200));
            recorder->BattlesFinished(wild);
            if (c.when == 2)
                recorder->PetBagListed(BagWithPet(1, 12, 200));
        }
        const auto battles = Battles();
        ASSERT_EQ(battles.size(), 1u);
        EXPECT_EQ(battles[0][0].toInt(), 12);
        EXPECT_EQ(battles[0][1].toInt(), 50);
        if (c.known) {
            EXPECT_EQ(battles[0][3].toInt(), 200);
            // Same level before and after, so the gain is plainly 200 - 50 = 150.
            EXPECT_EQ(battles[0][4].toInt(), 150);
        } else {
            // Unknown, never 0.
            EXPECT_TRUE(battles[0][3].isNull());
            // toInt() would turn NULL into 0 and hide the difference, so the test asks for NULL
            // itself.
            EXPECT_TRUE(battles[0][4].isNull());
        }
    }
}

// A list goes to the battle that ended last before it. Starting another battle ends the wait of
// the one before, which then stays without a gain.
TEST_F(Recorder, ABattleWithoutItsListStaysUnknownAndTheNextOneGetsItsOwn) {
    {
        auto recorder = Make();
        recorder->PetBagListed(BagWithPet(1, 12, 0));
        recorder->BattlesStarted(wild);
        recorder->BattlesFinished(wild); // its list never comes
        recorder->BattlesStarted(wild);
        recorder->BattlesFinished(wild);
        // The 300 goes to the second battle, although part of it may stem from the first: the two
        // cannot be told apart any more.
        recorder->PetBagListed(BagWithPet(1, 12, 300));
        // One list completes one battle only.
        recorder->BattlesStarted(wild);
        recorder->BattlesFinished(wild);
    }
    const auto battles = Battles();
    ASSERT_EQ(battles.size(), 3u);
    EXPECT_TRUE(battles[0][4].isNull());
    EXPECT_EQ(battles[1][4].toInt(), 300);
    EXPECT_EQ(battles[2][0].toInt(), 12);
    // The third battle starts from the newest list known, the 300 that completed the second.
    EXPECT_EQ(battles[2][1].toInt(), 300);
    EXPECT_TRUE(battles[2][4].isNull());
}

TEST_F(Recorder, ExperienceAcrossLevelsCountsEveryLevelOnTheWayAndTheLevelUpIsKept) {
    {
        auto recorder = Make();
        // Level 12 needs 1200, so 1200 - 1100 = 100 are left.
        recorder->PetBagListed(BagWithPet(1, 12, 1100)); // 100 to go
        recorder->BattlesStarted(wild);
        recorder->BattlesFinished(wild);
        recorder->PetBagListed(BagWithPet(1, 14, 20)); // 100 + 1300 + 20
    }
    const auto battles = Battles();
    ASSERT_EQ(battles.size(), 1u);
    // 100 to finish level 12, 1300 for the whole of level 13 and 20 into level 14 make 1420.
    EXPECT_EQ(battles[0][4].toInt(), 1420);
    const auto levelUps =
        QueryRows(Path(), QStringLiteral("SELECT pet_species, pet_slot, level_before, "
                                         "level_after FROM level_ups"));
    // Two levels gained between two lists make a single row, from 12 to 14.
    ASSERT_EQ(levelUps.size(), 1u);
    EXPECT_EQ(levelUps[0], (QVariantList{1, 1, 12, 14}));
}

TEST_F(Recorder, ATempleRunKeepsItsBattlesAndTheLastOneCarriesTheRunsExperience) {
    const BattleFacts temple{.kind = BattleKind::Temple,
                             .map = 20901,
                             .monster = 239,
                             .petSlot = 1,
                             .battles = 3,
                             .templeMethod = 3};
    {
        auto recorder = Make();
        recorder->PetBagListed(BagWithPet(1, 12, 0));
        // The whole run is told with one start and one end. The three rows come from the battles
        // field.
        recorder->BattlesStarted(temple);
        recorder->BattlesFinished(temple);
        recorder->PetBagListed(BagWithPet(1, 12, 900));
    }
    const auto battles = Battles();
    ASSERT_EQ(battles.size(), 3u);
    EXPECT_TRUE(battles[0][4].isNull());
    EXPECT_TRUE(battles[1][4].isNull());
    // The list after the run shows only the total. It stands in the last row alone, so a sum over
    // the battles gives 900 and not three times that.
    EXPECT_EQ(battles[2][4].toInt(), 900);
    EXPECT_EQ(QueryRows(Path(), QStringLiteral("SELECT method, map, battles FROM temple_runs")),
              (std::vector<QVariantList>{{3, 20901, 3}}));
}

TEST_F(Recorder, CreditCyclesAndLostConnectionsAreKeptWithTheirTime) {
    {
        auto recorder = Make();
        recorder->CreditCycleFinished(
            {.gameId = 2054,
             .succeeded = true,
             .amounts = {.money = 10, .credits = 20, .stamina = 30, .intellect = 40, .charm = 50}});
        // Moving the clock between the two calls shows that each row gets the time of its own
        // event.
        clockMs = 2'000'000;
        recorder->ConnectionLost();
    }
    // The stamina amount is stored in the column named power: 30 here.
    EXPECT_EQ(QueryRows(Path(), QStringLiteral("SELECT time_ms, game, succeeded, money, credits, "
                                               "power, intellect, charm FROM credit_cycles")),
              (std::vector<QVariantList>{{1'000'000, 2054, 1, 10, 20, 30, 40, 50}}));
    EXPECT_EQ(QueryRows(Path(), QStringLiteral("SELECT time_ms FROM connection_losses")),
              (std::vector<QVariantList>{{2'000'000}}));
    EXPECT_TRUE(logLines.isEmpty());
}

// A lost connection closes the open run at once, as a row marked cut with no state after it. Both
// cases must leave the same rows, so an end told later may neither add a row nor claim the next
// list.
TEST_F(Recorder, ABattleCutByALostConnectionIsKeptAsCutAndTheNextStartsAfresh) {
    struct Case {
        const char* name;
        bool endStillComes; // the cut run's end is told after the loss all the same
    };
    for (const Case c : {Case{"the run is abandoned", false}, Case{"its end comes late", true}}) {
        SCOPED_TRACE(c.name);
        // clockMs is not set back between the cases, so the second one runs at 2'000'000 from its
        // start.
        QFile::remove(Path());
        {
            auto recorder = Make();
            recorder->PetBagListed(BagWithPet(1, 12, 50));
            recorder->BattlesStarted(wild);
            clockMs = 2'000'000;
            recorder->ConnectionLost();
            if (c.endStillComes)
                recorder->BattlesFinished(wild);
            // Reconnected: the cut battle's experience shows in the first list.
            recorder->PetBagListed(BagWithPet(1, 12, 200));
            recorder->BattlesStarted(wild);
            recorder->BattlesFinished(wild);
            recorder->PetBagListed(BagWithPet(1, 12, 260));
        }
        // -1: unknown (NULL).
        EXPECT_EQ(QueryRows(Path(), QStringLiteral("SELECT time_ms, cut, level_before, exp_before, "
                                                   "ifnull(exp_after, -1), ifnull(exp_gained, -1) "
                                                   "FROM battles ORDER BY id")),
                  (std::vector<QVariantList>{{2'000'000, 1, 12, 50, -1, -1},
                                             {2'000'000, 0, 12, 200, 260, 60}}));
        EXPECT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 1);
    }
}

TEST_F(Recorder, TheDatabaseIsInWalModeAtTheLatestSchemaVersionAndReopensWithItsRows) {
    // The recorder is destroyed at the end of each pass, so the second one opens the file that the
    // first closed.
    for (int session = 1; session <= 2; ++session) {
        auto recorder = Make();
        recorder->ConnectionLost();
    }
    EXPECT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 2);
    // Each recorder adds a session row of its own, while the schema version below stays a single
    // row after reopening.
    EXPECT_EQ(QueryCount(Path(), QStringLiteral("sessions")), 2);
    EXPECT_EQ(QueryRows(Path(), QStringLiteral("SELECT version FROM schema_version")),
              (std::vector<QVariantList>{{LatestSchemaVersion()}}));
    // SQLite keeps WAL mode in the file itself, so a new connection sees it too.
    EXPECT_EQ(QueryRows(Path(), QStringLiteral("PRAGMA journal_mode"))[0][0].toString(),
              QStringLiteral("wal"));
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(Recorder, ADamagedFileIsMovedAsideWithOneLogLineAndAFreshOneIsStarted) {
    {
        QFile damaged(Path());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // These bytes do not form an SQLite header, so SQLite cannot open the file as a database.
        // The block closes it before the recorder gets it.
        damaged.write(QByteArray(8192, 'x'));
    }
    {
        auto recorder = Make();
        recorder->ConnectionLost();
        // Flush comes before the question, so that the opening and the loss have been dealt with
        // when Enabled() is read.
        recorder->Flush();
        EXPECT_TRUE(recorder->Enabled());
    }
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].startsWith(
        QStringLiteral("统计数据库无法使用，已移到 stats-123456.sqlite.broken-")))
        << logLines[0].toStdString();
    // The end of the new name is not fixed, so the file is looked up by pattern. Exactly one may
    // match.
    const QStringList aside =
        QDir(folder.path()).entryList({QStringLiteral("stats-123456.sqlite.broken-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(8192, 'x')); // moved, not changed
    // The loss told while the damaged file was being replaced must be in the fresh one.
    EXPECT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 1);
}

TEST_F(Recorder, AFolderWhereNothingCanBeWrittenTurnsStatisticsOffWithOneLogLine) {
    // Permissions do not hold back the superuser: then a folder of a read-only file system.
    QTemporaryDir readOnly;
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner);
    QString where = readOnly.path();
    // If the folder can be written in spite of its permissions, /proc takes its place. The check
    // after it stops the test if that can be written as well.
    if (FolderWritable(where))
        where = QStringLiteral("/proc");
    ASSERT_FALSE(FolderWritable(where));
    {
        auto recorder = Make(QDir(where).filePath(QStringLiteral("stats-123456.sqlite")));
        recorder->Flush();
        EXPECT_FALSE(recorder->Enabled());
        // The client plays on: everything it is told is taken and dropped.
        recorder->BattlesStarted(wild);
        recorder->BattlesFinished(wild);
        recorder->PetBagListed(BagWithPet(1, 12, 0));
        recorder->ConnectionLost();
        recorder->Flush();
    }
    // Comparing the whole list shows that the calls made after switching off log nothing more.
    EXPECT_EQ(logLines, QStringList{QStringLiteral("工作文件夹不可写，统计已关闭")});
    // The write permission comes back so that the temporary folder can be removed.
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Recorder, AProgramKilledWhileWritingLeavesEveryFinishedBatchInADatabaseThatOpens) {
    QProcess writer;
    // The helper gets the path of the database and prints lines of the form "written N", where N
    // battles must already be in the file.
    writer.start(QStringLiteral(XY_STATS_WRITE_HELPER), {Path()});
    ASSERT_TRUE(writer.waitForStarted(10000));
    long long reported = 0;
    // If the helper is silent for 10 seconds the loop ends, and the check after it fails instead
    // of hanging.
    while (reported < 400 && writer.waitForReadyRead(10000)) {
        // Output can arrive in the middle of a line. Only whole lines are taken, so a number is
        // never read half.
        while (writer.canReadLine()) {
            const QByteArray line = writer.readLine().trimmed();
            if (line.startsWith("written "))
                reported = line.mid(8).toLongLong();
        }
    }
    ASSERT_GE(reported, 400);
    writer.kill(); // SIGKILL, in the middle of whatever it was writing
    ASSERT_TRUE(writer.waitForFinished(10000));

    EXPECT_EQ(QueryRows(Path(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(),
              QStringLiteral("ok"));
    // At least, not exactly: more battles may have been written after the last line that was read.
    EXPECT_GE(QueryCount(Path(), QStringLiteral("battles")), reported);
    // The next session goes on in the same file.
    {
        // Opening the file again has to cope with what the killed process left. The empty log
        // afterwards shows that the file was not taken for damaged and moved aside.
        auto recorder = Make();
        recorder->ConnectionLost();
    }
    EXPECT_TRUE(logLines.isEmpty());
    EXPECT_GE(QueryCount(Path(), QStringLiteral("battles")), reported);
    EXPECT_EQ(QueryCount(Path(), QStringLiteral("connection_losses")), 1);
}

} // namespace
