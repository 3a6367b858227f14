#pragma once

// The statistics recorder: told of every finished battle, temple run, credit cycle, pet bag list
// and lost connection, it queues rows and a worker of its own writes them to the account's
// database in batches. Telling it costs a lock and a push; it never waits for the disk.
//
//   StatsRecorder recorder({.path = folder + "/stats-123456.sqlite", .log = ...});
//   ctx.events = &recorder;           // the loops report to it
//   recorder.PetBagListed(bag);       // the bag list handler, after each list
//
// When the database cannot be used the recorder turns itself off (one log line) and goes on
// accepting calls that then do nothing.

#include "game/records.h"
#include "game/run_events.h"
#include "stats/pet_progress.h"
#include "stats/stat_rows.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace xy::stats {

class BattleTracker;

class StatsRecorder : public RunEvents {
public:
    struct Options {
        QString path;                                 // the database file
        std::function<void(const QString&)> log = {}; // one line when statistics fail; any thread
        LevelNeed levelNeed = {};                     // the experience table
        std::function<std::int64_t()> clock = {};     // empty: the game's clock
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

    // Returns once every row told so far is written (or the statistics are off).
    void Flush();
    // False once the database could not be used.
    bool Enabled() const { return m_enabled.load(); }
    const QString& Path() const { return m_options.path; }
    std::int64_t SessionStartMs() const { return m_sessionStartMs; }
    std::int64_t NowMs() const;
    // Rows written so far (tests, benchmarks).
    std::int64_t RowsWritten() const;

private:
    void Push(StatRow row);
    void Work(std::stop_token stop);

    Options m_options;
    std::int64_t m_sessionStartMs = 0;
    std::atomic<bool> m_enabled{true};

    std::mutex m_trackerMutex; // the tracker sees the events in the order they came
    std::unique_ptr<BattleTracker> m_tracker;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_written;
    std::vector<StatRow> m_queue;
    std::int64_t m_pushed = 0;
    std::int64_t m_done = 0; // rows written or dropped
    bool m_ready = false;    // the worker has opened the database (or given up)

    std::jthread m_worker;
};

// stats-<account>.sqlite in the folder; the account keeps its letters and digits only.
QString StatsDatabasePath(const QString& folder, const QString& account);

} // namespace xy::stats
