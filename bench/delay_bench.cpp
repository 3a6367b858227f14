// Accuracy of Delay: how late it returns (it must never be early), on the window thread while
// events keep arriving and on a worker thread.

#include "util/delay.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Needs at least one sample, since front() and the index below assume a non-empty list. The list
// is taken by value, so sorting leaves the caller's order alone.
void Report(benchmark::State& state, std::vector<double> overshootMs) {
    std::sort(overshootMs.begin(), overshootMs.end());
    // Takes the sample at rank q × n, rounded down and held to the last index. With 50 samples
    // 0.99 gives 49, and with 12 it gives 11, so p99 is the worst sample in both cases.
    const auto at = [&](double q) {
        return overshootMs[std::min(
            overshootMs.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(overshootMs.size())))];
    };
    state.counters["overshoot_min_ms"] = overshootMs.front();
    state.counters["overshoot_p50_ms"] = at(0.5);
    state.counters["overshoot_p99_ms"] = at(0.99);
    // A flag, not a count: one early return is enough to set it, as the smallest overshoot is then
    // negative.
    state.counters["early"] = overshootMs.front() < 0 ? 1 : 0;
}

void BM_DelayWindowThread(benchmark::State& state) {
    const int ms = static_cast<int>(state.range(0));
    QTimer traffic; // events arriving all the while, as socket data and clicks would
    QObject::connect(&traffic, &QTimer::timeout, [] {});
    traffic.start(3);
    std::vector<double> overshoot;
    for (auto _ : state) {
        const auto start = Clock::now();
        xy::Delay(ms);
        overshoot.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count() - ms);
    }
    Report(state, std::move(overshoot));
}

void BM_DelayWorker(benchmark::State& state) {
    const int ms = static_cast<int>(state.range(0));
    std::vector<double> overshoot;
    for (auto _ : state) {
        double late = 0;
        // The clock is read inside the worker, so starting and joining the thread add nothing to
        // the overshoot, though they do count in the benchmark's own time.
        std::thread worker([&] {
            const auto start = Clock::now();
            xy::Delay(ms);
            late = std::chrono::duration<double, std::milli>(Clock::now() - start).count() - ms;
        });
        // The join must come before late is read: it ends the worker's write to it.
        worker.join();
        overshoot.push_back(late);
    }
    Report(state, std::move(overshoot));
}

// As the battle scripts pause: one worker, many pauses, each one stoppable.
void BM_DelayScriptWorker(benchmark::State& state) {
    const int ms = static_cast<int>(state.range(0));
    std::vector<double> overshoot;
    std::stop_source stop;
    std::thread worker([&] {
        for (auto _ : state) {
            const auto start = Clock::now();
            xy::Delay(ms, stop.get_token());
            overshoot.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count() - ms);
        }
    });
    worker.join();
    Report(state, std::move(overshoot));
}

} // namespace

BENCHMARK(BM_DelayWindowThread)->Arg(100)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayWindowThread)->Arg(1255)->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayWorker)->Arg(100)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayWorker)->Arg(1255)->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayScriptWorker)->Arg(20)->Iterations(300)->Unit(benchmark::kMillisecond);

// The application object must exist before the benchmarks run, as the window thread case uses a
// timer and its events. Initialize takes out the arguments it knows, and one left over ends the
// program with 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
