// The control channel: how long a status request takes from another thread's connection to its
// answer, and how much resident memory a listening channel adds to a process that already speaks
// to the network (as the client does).

#include "control/control_client.h"
#include "control/control_server.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace {

using namespace xy::control;

long ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

Status SampleStatus() {
    return {QStringLiteral("100001"),
            QStringLiteral("logged-in"),
            QStringLiteral("wild"),
            41,
            5400.0,
            23,
            1840,
            QStringLiteral("战斗结束")};
}

// A server answering on a thread of its own, as the client's window thread does.
struct ServerThread {
    explicit ServerThread(const QString& folder) {
        thread.start();
        server = std::make_unique<ControlServer>(
            folder, [](const Request&) { return StatusAnswer(SampleStatus()); });
        server->moveToThread(&thread);
        QMetaObject::invokeMethod(
            server.get(), [this] { server->Listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(
            server.get(), [this] { server.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QThread thread;
    std::unique_ptr<ControlServer> server;
};

void BM_ControlStatusRoundTrip(benchmark::State& state) {
    QTemporaryDir folder;
    ServerThread server(folder.path());
    for (auto _ : state) {
        const Reply reply = Ask(folder.path(), {RequestKind::Status, {}, {}});
        if (reply.outcome != Reply::Outcome::Answered) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ControlStatusRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_ControlChannelResident(benchmark::State& state) {
    // The network library and its first socket are there before, as in the client.
    { QLocalSocket warmUp; }
    QTemporaryDir folder;
    for (auto _ : state) {
        const long before = ResidentKib();
        ServerThread server(folder.path());
        const long listening = ResidentKib();
        for (int i = 0; i < 100; ++i)
            Ask(folder.path(), {RequestKind::Status, {}, {}});
        const long asked = ResidentKib();
        state.counters["listening_kib"] = static_cast<double>(listening - before);
        state.counters["after_100_asks_kib"] = static_cast<double>(asked - before);
    }
}
BENCHMARK(BM_ControlChannelResident)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
