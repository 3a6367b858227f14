// The statistics: what recording a battle costs the thread that reports it, what opening the
// statistics window costs over 100,000 recorded battles, and how many bytes a battle takes in
// the database. Runs under a QApplication on the offscreen platform (the window is built).

#include "stats/stats_database.h"
#include "stats/stats_reader.h"
#include "stats/stats_recorder.h"
#include "ui/statistics_window.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kBattles = 100'000;
constexpr std::int64_t kDayMs = 86'400'000;

xy::PetBag BagWithFirstPet(std::int64_t experience) {
    xy::PetRecord pet;
    pet.number = "001";
    pet.level = "40";
    pet.experienceToGo = std::to_string(30'000 - experience);
    xy::PetBag bag;
    bag.pets = {pet, {}, {}, {}, {}, {}};
    bag.count = 1;
    return bag;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// One battle as the client reports it: its start and end from the loop, the bag list after it
// from the window thread. Median and 99th percentile of the three calls together, in µs.
void BM_RecordOneBattle(benchmark::State& state) {
    QTemporaryDir folder;
    xy::stats::StatsRecorder recorder(
        {.path = folder.filePath(QStringLiteral("stats-bench.sqlite")),
         .levelNeed = [](int) { return std::int64_t{30'000}; }});
    const xy::BattleFacts facts{.map = 72, .monster = 240, .skill = 0x012E};
    std::vector<double> micros;
    std::int64_t experience = 0;
    for (auto _ : state) {
        const xy::PetBag bag = BagWithFirstPet(experience = (experience + 150) % 30'000);
        const auto start = std::chrono::steady_clock::now();
        recorder.BattlesStarted(facts);
        recorder.BattlesFinished(facts);
        recorder.PetBagListed(bag);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
}

// A wild battle's row on map 72 against monster 240, with its experience as the nth battle of a
// long run; its time is the caller's.
xy::stats::BattleRow WildBattleRow(int n) {
    xy::stats::BattleRow row;
    row.map = 72;
    row.monster = 240;
    row.skill = 0x012E;
    row.petSpecies = 1;
    row.petSlot = 1;
    row.levelBefore = 40;
    row.experienceBefore = 1000 + n % 20'000;
    row.levelAfter = 40;
    row.experienceAfter = 1150 + n % 20'000;
    row.toGoAfter = 28'850 - n % 20'000;
    row.experienceGained = 150;
    return row;
}

// The writer's side of one battle: its row and the session's last time in one transaction, as
// the recorder's writer thread writes a battle when nothing else is queued.
void BM_WriteOneBattleRow(benchmark::State& state) {
    QTemporaryDir folder;
    xy::stats::StatsDatabase db([](const QString&) {});
    db.Open(folder.filePath(QStringLiteral("stats-write.sqlite")));
    std::int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
    db.BeginSession(nowMs);
    int n = 0;
    for (auto _ : state) {
        xy::stats::BattleRow row = WildBattleRow(n++);
        row.timeMs = nowMs += 6000;
        db.Write({row}, nowMs);
    }
}

// A database of 100,000 battles spread over the last 14 days, in batches as the recorder writes.
QString DatabaseOfBattles(const QTemporaryDir& folder, std::int64_t nowMs) {
    const QString path = folder.filePath(QStringLiteral("stats-100k.sqlite"));
    xy::stats::StatsDatabase db([](const QString&) {});
    db.Open(path);
    db.BeginSession(nowMs - 14 * kDayMs);
    std::vector<xy::stats::StatRow> batch;
    for (int i = 0; i < kBattles; ++i) {
        xy::stats::BattleRow row = WildBattleRow(i);
        row.timeMs = nowMs - 14 * kDayMs + i * (14 * kDayMs / kBattles);
        batch.push_back(row);
        if (batch.size() == 50) {
            db.Write(batch, row.timeMs);
            batch.clear();
        }
    }
    db.Write(batch, nowMs);
    return path;
}

void BM_OpenWindowOver100kBattles(benchmark::State& state) {
    QTemporaryDir folder;
    const std::int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
    const QString path = DatabaseOfBattles(folder, nowMs);
    {
        // Bytes per battle once the journal is folded into the file.
        xy::stats::StatsReader settle(path);
    }
    for (auto _ : state) {
        xy::stats::StatsReader reader(path);
        xy::ui::StatisticsWindow window;
        window.SetSummary(reader.Read(xy::stats::RangeAt(nowMs - 3'600'000, nowMs)));
        window.show();
        QApplication::processEvents();
    }
    state.counters["db_bytes_per_battle"] =
        static_cast<double>(QFileInfo(path).size() + QFileInfo(path + "-wal").size()) / kBattles;
}

// The part of the above that reads the database: the figures and both plots' points.
void BM_ReadSummaryOver100kBattles(benchmark::State& state) {
    QTemporaryDir folder;
    const std::int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
    const QString path = DatabaseOfBattles(folder, nowMs);
    for (auto _ : state) {
        xy::stats::StatsReader reader(path);
        benchmark::DoNotOptimize(reader.Read(xy::stats::RangeAt(nowMs - 3'600'000, nowMs)));
    }
}

} // namespace

BENCHMARK(BM_ReadSummaryOver100kBattles)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOneBattleRow)->Iterations(20'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordOneBattle)->Iterations(20'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenWindowOver100kBattles)->Iterations(5)->Unit(benchmark::kMillisecond);
