#pragma once

// The statistics recorder: told of every finished battle, temple run, credit cycle, pet bag list
// and lost connection, it queues rows and a worker of its own writes them to the account's
// database in batches. Telling it costs a lock and a push; it never waits for the disk.
//
//   StatsRecorder recorder({.path = folder + "/stats-123456.sqlite", .log = ...});
//   ctx.events = &recorder;           // the loops report to it
//   recorder.PetBagListed(bag);       // the bag list handler, after each list
//
// A database that another program holds or a disk without room is waited out: the rows stay
// queued (up to Options::queueLimit; what comes beyond is counted and the count logged), the
// writer tries again after a growing wait, says so once in the log and goes on in the same
// database. When the database cannot be used at all the recorder turns itself off (one log line)
// and goes on accepting calls that then do nothing.

#include "game/records.h"
#include "game/run_events.h"
#include "stats/pet_progress.h"
#include "stats/stat_rows.h"
#include "stats/stats_database.h"
#include "util/queued_writer.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace xy::stats {

class BattleTracker;

class StatsRecorder : public RunEvents {
public:
    struct Options {
        QString path;                                   // the database file
        std::function<void(const QString&)> log = {};   // one line when statistics fail; any thread
        LevelNeed levelNeed = {};                       // the experience table
        std::function<std::int64_t()> clock = {};       // empty: the game's clock
        std::size_t queueLimit = 100'000;               // rows kept while the database is held
        std::chrono::milliseconds firstRetry{1000};     // the wait after the first failed write,
        std::chrono::milliseconds longestRetry{60'000}; // doubled after each one up to this
    };

    explicit StatsRecorder(Options options);
    // Writes what is queued, keeps a battle still waiting for its list without one, and ends the
    // worker.
    ~StatsRecorder() override;

    // RunEvents, from the loops' workers.
    void BattlesStarted(const BattleFacts& facts) override;
    void BattlesFinished(const BattleFacts& facts) override;
    void CreditCycleFinished(const CreditAward& award) override;
    // From the window thread.
    void PetBagListed(const PetBag& bag);
    void ConnectionLost();

    // Returns once every row told so far is written (or the statistics are off); false when the
    // time ran out first.
    bool Flush(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    // False once the database could not be used.
    bool Enabled() const { return m_enabled.load(); }
    const QString& Path() const { return m_options.path; }
    std::int64_t SessionStartMs() const { return m_sessionStartMs; }
    std::int64_t NowMs() const;
    // Rows written so far (tests, benchmarks).
    std::int64_t RowsWritten() const;

private:
    using Writer = QueuedWriter<StatRow>;

    void Push(StatRow row);
    // On the writer's thread.
    void Begin();
    WriteVerdict Write(Writer::Batch& batch);
    DbStatus Attempt(const std::vector<StatRow>& rows);
    void ReportTrouble(DbStatus status);
    void ReportDropped();

    Options m_options;
    std::int64_t m_sessionStartMs = 0;
    std::atomic<bool> m_enabled{true};

    std::mutex m_trackerMutex; // the tracker sees the events in the order they came
    std::unique_ptr<BattleTracker> m_tracker;

    std::atomic<std::int64_t> m_written{0};
    // The writer's thread's own.
    std::unique_ptr<StatsDatabase> m_db;
    DbStatus m_trouble = DbStatus::Ok; // the trouble said in the log and not yet over
    std::chrono::milliseconds m_retry{0};
    std::uint64_t m_dropped = 0; // rows dropped for a full queue and not yet logged
    std::size_t m_rowsSinceTrim = 0;

    std::unique_ptr<Writer> m_writer; // last: its thread uses everything above
};

// stats-<account>.sqlite in the folder; the account keeps its letters and digits only.
QString StatsDatabasePath(const QString& folder, const QString& account);

} // namespace xy::stats
