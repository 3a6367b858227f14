// Figures of the wild battle loop against the simulator, for the README (not a test):
//
//   xy_wild_battle_figures --real 20      real time: how late each pause ends on the simulator's
//                                         record, and the client's CPU use while the loop runs
//   xy_wild_battle_figures --scaled 2000  scaled clock: threads and resident memory at the start
//                                         and the end, over loops stopped and started every ten
//                                         battles
//
// The client's side is its real code (zone client, dispatcher, send path, run model, wild
// battle run) on this process's main thread and one worker; the simulator runs on a thread of
// its own, whose CPU time is left out of the client's.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "game/zone_client.h"
#include "net/packet_codec.h"
#include "tests/sim/sim_test_support.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace xy;
using Clock = std::chrono::steady_clock;

namespace {

class QuietShell : public ShellActions {
public:
    void ShowMessage(const QString&, const QString&) override {}
    void EndProgram(int) override {}
    void HideMainWindow() override {}
    void SetMainTitle(const QString&) override {}
};

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || Clock::now() >= deadline)
            loop.quit();
    });
    poll.start(5);
    if (!condition())
        loop.exec();
    return condition();
}

// CPU seconds of this process's threads, with or without the simulator's.
double CpuSeconds(bool withSimulator) {
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        if (task.startsWith(QLatin1Char('.')))
            continue;
        const QString base = QStringLiteral("/proc/self/task/") + task;
        QFile comm(base + QStringLiteral("/comm"));
        QFile stat(base + QStringLiteral("/stat"));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        if (!withSimulator && comm.readAll().trimmed() == "xingye-sim")
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            total += (fields[11].toDouble() + fields[12].toDouble()) / tick; // utime, stime
    }
    return total;
}

std::pair<int, double> ThreadsAndResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    int threads = 0;
    double residentMiB = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                threads = line.mid(8).trimmed().toInt();
            if (line.startsWith("VmRSS:"))
                residentMiB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return {threads, residentMiB};
}

struct Client {
    explicit Client(sim::SimulatorOptions options) : simulator(std::move(options)) {}

    bool Start() {
        if (!simulator.StartInThread())
            return false;
        const QByteArray key = sim::test::ZoneLoginKey(simulator, sim::test::SignIn(simulator));
        ctx.reference.LoadReferenceData(ReferenceText());
        ctx.session.Replace({.loginKey = BytesToHex(key.toStdString()),
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        ZoneSettings settings;
        settings.zoneHost = "127.0.0.1";
        settings.zoneDomain = simulator.Options().zoneDomain.toStdString();
        settings.zonePort = simulator.ZonePort();
        zone = std::make_unique<ZoneClient>(&socket, ctx, settings, log, shell);
        if (!zone->ConnectBuiltInZone())
            return false;
        PetRecord pet;
        pet.name = GBK("喵喵");
        pet.level = "12";
        pet.experienceToGo = "150";
        pet.levelExperience = "216";
        pet.skillCodes = {"0001", "012E", "01F1", "0022"};
        ctx.petBag.Set(PetBag{{pet, {}, {}, {}, {}, {}}, 1});
        ctx.wildMonsters.Set({{"000D", "013", GBK("火苗龙")}});
        return WaitFor([&] { return !simulator.FramesWithCommand(0x00030015).empty(); }, 5000);
    }

    std::size_t BattleRequests() const { return simulator.FramesWithCommand(0x000B0001).size(); }

    // Runs the loop until this many battle requests have gone out, then stops it after the battle.
    void Fight(std::size_t battles) {
        runner.Start({.run = [this](RunControl& run) {
            return RunWildBattle(run, log, {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")});
        }});
        WaitFor([&] { return BattleRequests() >= battles; }, 24 * 3600 * 1000);
        runner.RequestStop();
        WaitFor([&] { return !runner.Active(); }, 60000);
    }

    sim::Simulator simulator;
    QTcpSocket socket;
    RunContext ctx;
    StatusLog log;
    QuietShell shell;
    std::unique_ptr<ZoneClient> zone;
    LoopRunner runner{ctx};
};

bool IsBattleMessage(std::uint32_t command) {
    return (command >= 0x000B0001 && command <= 0x000B0003) || command == 0x000B0006 ||
           command == 0x000B000F || command == 0x000B0018;
}

int Real(int battles) {
    Client client({}); // a battle ends after its third skill action: both kinds of pause
    if (!client.Start())
        return 1;
    const double cpuBefore = CpuSeconds(false);
    const auto start = Clock::now();
    client.Fight(static_cast<std::size_t>(battles));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(false) - cpuBefore;

    std::vector<double> lateMs;
    const sim::ZoneFrame* previous = nullptr;
    std::vector<sim::ZoneFrame> frames;
    for (auto& frame : client.simulator.Frames())
        if (IsBattleMessage(frame.command))
            frames.push_back(frame);
    for (const auto& frame : frames) {
        if (previous != nullptr) {
            const int pause = previous->command == 0x000B0006 ? 100 : 1255;
            const double gap =
                std::chrono::duration<double, std::milli>(frame.received - previous->received)
                    .count();
            lateMs.push_back(gap - pause);
        }
        previous = &frame;
    }
    std::sort(lateMs.begin(), lateMs.end());
    if (lateMs.empty())
        return 1;
    std::printf("battles: %d, messages: %zu, pauses: %zu, wall time: %.1f s\n", battles,
                frames.size(), lateMs.size(), wall);
    std::printf("pause end, late by: median %.3f ms, worst %.3f ms, earliest %.3f ms\n",
                lateMs[lateMs.size() / 2], lateMs.back(), lateMs.front());
    std::printf("client CPU while the loop runs: %.2f s in %.1f s = %.3f %% of one core\n", cpu,
                wall, 100.0 * cpu / wall);
    return 0;
}

int Scaled(int battles) {
    SetTimeScale(0.001);
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    Client client(options);
    if (!client.Start())
        return 1;
    client.Fight(10);
    const auto [threadsBefore, residentBefore] = ThreadsAndResidentMiB();
    for (std::size_t fought = 10; fought < static_cast<std::size_t>(battles);) {
        fought += 10;
        client.Fight(fought);
    }
    client.simulator.ClearRecord(); // the simulator's record is not the client's memory
    const auto [threadsAfter, residentAfter] = ThreadsAndResidentMiB();
    std::printf("battles: %d (loops of ten, stopped and started), wild battle count %d\n", battles,
                client.ctx.automation.wildBattleCount.load());
    std::printf("threads: %d after ten battles, %d at the end\n", threadsBefore, threadsAfter);
    std::printf("resident memory: %.1f MiB after ten battles, %.1f MiB at the end "
                "(the simulator's record of every frame included)\n",
                residentBefore, residentAfter);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype real = args.indexOf(QStringLiteral("--real"));
    const qsizetype scaled = args.indexOf(QStringLiteral("--scaled"));
    if (real > 0 && real + 1 < args.size())
        return Real(args[real + 1].toInt());
    if (scaled > 0 && scaled + 1 < args.size())
        return Scaled(args[scaled + 1].toInt());
    std::fputs("usage: xy_wild_battle_figures --real BATTLES | --scaled BATTLES\n", stderr);
    return 2;
}
