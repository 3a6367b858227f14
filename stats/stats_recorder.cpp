#include "stats_recorder.h"

#include "stats/battle_tracker.h"
#include "stats/game_clock.h"
#include "stats/stats_database.h"
#include "util/heap_trim.h"

#include <QDir>

namespace xy::stats {

namespace {

// The writer hands the memory its heap no longer uses back to the system after opening the
// database and every so many rows: the idle client keeps little more than the database's own
// small cache.
constexpr std::size_t kRowsBetweenTrims = 500;

} // namespace

StatsRecorder::StatsRecorder(Options options) : m_options(std::move(options)) {
    if (!m_options.clock)
        m_options.clock = [] { return GameClockMs(); };
    if (!m_options.log)
        m_options.log = [](const QString&) {};
    if (!m_options.levelNeed)
        m_options.levelNeed = [](int) { return std::int64_t{0}; };
    m_retry = m_options.firstRetry;
    m_sessionStartMs = m_options.clock();
    m_tracker = std::make_unique<BattleTracker>(m_options.levelNeed,
                                                [this](StatRow row) { Push(std::move(row)); });
    m_writer = std::make_unique<Writer>(
        m_options.queueLimit,
        Writer::Hooks{.begin = [this] { Begin(); },
                      .write = [this](Writer::Batch& batch) { return Write(batch); },
                      .end =
                          [this] {
                              // The connection is this thread's: it is made, used and closed here.
                              m_db.reset();
                              ReturnFreedHeapMemory();
                          }});
}

StatsRecorder::~StatsRecorder() {
    {
        std::lock_guard lock(m_trackerMutex);
        m_tracker->Finish();
    }
    // The last try costs a few of the database's short busy waits at most: the end is never held
    // up long.
    m_writer->Close(Writer::kForever);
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
    std::lock_guard lock(m_trackerMutex);
    m_tracker->ConnectionLost(NowMs());
    Push(ConnectionLossRow{NowMs()});
}

void StatsRecorder::Push(StatRow row) {
    if (m_enabled.load())
        m_writer->Push(std::move(row));
}

bool StatsRecorder::Flush(std::chrono::milliseconds timeout) {
    return m_writer->Flush(timeout);
}

std::int64_t StatsRecorder::RowsWritten() const {
    return m_written.load();
}

void StatsRecorder::Begin() {
    m_db = std::make_unique<StatsDatabase>(m_options.log);
    // The session's row is written now when it can be; otherwise with the first rows.
    const DbStatus status = Attempt({});
    if (status == DbStatus::Off)
        m_enabled.store(false);
    else if (status != DbStatus::Ok)
        ReportTrouble(status);
    ReturnFreedHeapMemory();
}

WriteVerdict StatsRecorder::Write(Writer::Batch& batch) {
    m_dropped += batch.dropped;
    if (!m_enabled.load())
        return WriteVerdict::Done();
    const DbStatus status = Attempt(batch.items);
    if (status == DbStatus::Off) {
        m_enabled.store(false);
        return WriteVerdict::Done();
    }
    if (status == DbStatus::Ok) {
        m_trouble = DbStatus::Ok;
        m_retry = m_options.firstRetry;
        m_written += static_cast<std::int64_t>(batch.items.size());
        ReportDropped();
        // Now and then only: trimming holds each heap's lock for a moment, the window thread's too.
        m_rowsSinceTrim += batch.items.size();
        if (m_rowsSinceTrim >= kRowsBetweenTrims) {
            m_rowsSinceTrim = 0;
            ReturnFreedHeapMemory();
        }
        return WriteVerdict::Done();
    }
    ReportTrouble(status);
    if (batch.ending) {
        m_options.log(QStringLiteral("统计数据库仍无法写入，%1 条记录未能保存")
                          .arg(static_cast<qulonglong>(batch.items.size())));
        ReportDropped();
        return WriteVerdict::Done();
    }
    const std::chrono::milliseconds wait = m_retry;
    m_retry = std::min(m_retry * 2, m_options.longestRetry);
    return WriteVerdict::RetryAfter(wait);
}

DbStatus StatsRecorder::Attempt(const std::vector<StatRow>& rows) {
    if (!m_db->IsOpen())
        if (const DbStatus opened = m_db->Open(m_options.path); opened != DbStatus::Ok)
            return opened;
    if (!m_db->SessionBegun())
        if (const DbStatus begun = m_db->BeginSession(m_sessionStartMs); begun != DbStatus::Ok)
            return begun;
    return rows.empty() ? DbStatus::Ok : m_db->Write(rows, NowMs());
}

void StatsRecorder::ReportTrouble(DbStatus status) {
    // Once for each spell of trouble, however many tries it takes.
    if (status == m_trouble)
        return;
    m_trouble = status;
    m_options.log(
        status == DbStatus::Locked
            ? QStringLiteral("统计数据库被其他程序占用，记录暂存在内存中，稍后重试")
            : QStringLiteral("统计数据库写入失败（磁盘已满？），记录暂存在内存中，稍后重试"));
}

void StatsRecorder::ReportDropped() {
    if (m_dropped == 0)
        return;
    m_options.log(QStringLiteral("统计待写记录超过 %1 条，已丢弃 %2 条")
                      .arg(static_cast<qulonglong>(m_options.queueLimit))
                      .arg(static_cast<qulonglong>(m_dropped)));
    m_dropped = 0;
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
