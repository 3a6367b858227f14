#include "stats_recorder.h"

#include "stats/battle_tracker.h"
#include "stats/game_clock.h"
#include "stats/stats_database.h"

#include <QDir>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace xy::stats {

namespace {

constexpr std::size_t kRowsBetweenTrims = 500;

// Hands the memory this worker's heap no longer uses back to the system: the idle client keeps
// little more than the database's own small cache.
void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

StatsRecorder::StatsRecorder(Options options) : m_options(std::move(options)) {
    if (!m_options.clock)
        m_options.clock = [] { return GameClockMs(); };
    if (!m_options.log)
        m_options.log = [](const QString&) {};
    if (!m_options.levelNeed)
        m_options.levelNeed = [](int) { return std::int64_t{0}; };
    m_sessionStartMs = m_options.clock();
    m_tracker = std::make_unique<BattleTracker>(m_options.levelNeed,
                                                [this](StatRow row) { Push(std::move(row)); });
    m_worker = std::jthread([this](std::stop_token stop) { Work(std::move(stop)); });
}

StatsRecorder::~StatsRecorder() {
    {
        std::lock_guard lock(m_trackerMutex);
        m_tracker->Finish();
    }
    m_worker.request_stop();
    m_wake.notify_all();
    m_worker.join();
}

std::int64_t StatsRecorder::NowMs() const {
    return m_options.clock();
}

void StatsRecorder::BattlesStarted(const BattleFacts& facts) {
    std::lock_guard lock(m_trackerMutex);
    m_tracker->BattlesStarted(facts, NowMs());
}

void StatsRecorder::BattlesFinished(const BattleFacts& facts) {
    std::lock_guard lock(m_trackerMutex);
    m_tracker->BattlesFinished(facts, NowMs());
}

void StatsRecorder::PetBagListed(const PetBag& bag) {
    // Only what a reading needs: the pictures and skills stay with the bag.
    PetBag readings;
    readings.count = bag.count;
    readings.pets.resize(bag.pets.size());
    for (std::size_t i = 0; i < bag.pets.size(); ++i) {
        readings.pets[i].number = bag.pets[i].number;
        readings.pets[i].level = bag.pets[i].level;
        readings.pets[i].experienceToGo = bag.pets[i].experienceToGo;
    }
    std::lock_guard lock(m_trackerMutex);
    m_tracker->PetBagListed(readings, NowMs());
}

void StatsRecorder::CreditCycleFinished(const CreditAward& award) {
    Push(CreditCycleRow{NowMs(), award});
}

void StatsRecorder::ConnectionLost() {
    Push(ConnectionLossRow{NowMs()});
}

void StatsRecorder::Push(StatRow row) {
    if (!m_enabled.load())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(row));
        ++m_pushed;
    }
    m_wake.notify_one();
}

void StatsRecorder::Flush() {
    std::unique_lock lock(m_mutex);
    const std::int64_t target = m_pushed;
    m_written.wait(lock, [&] { return m_ready && (m_done >= target || !m_enabled.load()); });
}

std::int64_t StatsRecorder::RowsWritten() const {
    std::lock_guard lock(m_mutex);
    return m_done;
}

void StatsRecorder::Work(std::stop_token stop) {
    // The connection is this thread's: it is made, used and closed here.
    StatsDatabase db(m_options.log);
    const bool opened = db.Open(m_options.path) && db.BeginSession(m_sessionStartMs);
    if (!opened)
        m_enabled.store(false);
    ReturnFreeMemory();
    {
        std::lock_guard lock(m_mutex);
        m_ready = true;
    }
    m_written.notify_all();
    std::vector<StatRow> batch;
    std::size_t rowsSinceTrim = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Whatever queued up while the last batch was written goes in the next one.
            m_wake.wait(lock, stop, [&] { return !m_queue.empty(); });
            batch.swap(m_queue);
            if (batch.empty() && stop.stop_requested())
                break;
        }
        if (m_enabled.load() && !db.Write(batch, NowMs()))
            m_enabled.store(false);
        // Now and then only: trimming holds each heap's lock for a moment, the window thread's too.
        rowsSinceTrim += batch.size();
        if (rowsSinceTrim >= kRowsBetweenTrims) {
            rowsSinceTrim = 0;
            ReturnFreeMemory();
        }
        {
            std::lock_guard lock(m_mutex);
            m_done += static_cast<std::int64_t>(batch.size());
        }
        batch.clear();
        m_written.notify_all();
    }
    m_written.notify_all();
}

QString StatsDatabasePath(const QString& folder, const QString& account) {
    QString safe;
    for (QChar c : account)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            safe.append(c);
    if (safe.isEmpty())
        safe = QStringLiteral("unknown");
    return QDir(folder).filePath(QStringLiteral("stats-%1.sqlite").arg(safe));
}

} // namespace xy::stats
