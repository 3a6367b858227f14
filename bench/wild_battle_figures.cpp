// Figures of the wild battle loop against the simulator, for the README (not a test):
//
//   xy_wild_battle_figures --real 20      real time: how late each pause ends on the simulator's
//                                         record, and the client's CPU use while the loop runs
//   xy_wild_battle_figures --real 20 --push-trouble
//                                         the same while every battle tells news to two push
//                                         services, one that takes the request and never
//                                         answers and one that answers 500 until the end
//   xy_wild_battle_figures --scaled 2000  scaled clock: threads and resident memory at the start
//                                         and the end, over loops stopped and started every ten
//                                         battles
//
// The client's side is its real code (zone client, dispatcher, send path, run model, wild
// battle run) on this process's main thread and one worker. For the timings the simulator runs
// in this process on a thread of its own, whose CPU time is left out of the client's; for the
// memory it is the program build/xingye-sim, so that its record is not counted.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "net/packet_codec.h"
#include "push/push_news.h"
#include "push/push_outbox.h"
#include "session/zone_client.h"
#include "sim/pause_rule.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "util/heap_trim.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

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
    poll.start(100); // the figures' own polling stays out of the client's CPU time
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
    // Memory that was freed but not yet handed back is not held: count what is in use.
    xy::ReturnFreedHeapMemory();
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
    // With an external simulator (the program xingye-sim), only the client lives in this process.
    explicit Client(sim::SimulatorOptions options, QString externalSimulator = {})
        : simulator(std::move(options)), external(std::move(externalSimulator)) {}
    ~Client() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    static std::uint16_t FreePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool Start() {
        std::uint16_t webPort = 0;
        std::uint16_t zonePort = 0;
        QByteArray key;
        if (external.isEmpty()) {
            if (!simulator.StartInThread())
                return false;
            webPort = simulator.WebPort();
            zonePort = simulator.ZonePort();
            key = sim::test::ZoneLoginKey(simulator, sim::test::SignIn(simulator));
        } else {
            webPort = FreePort();
            zonePort = FreePort();
            process.start(external, {QStringLiteral("--web-port"), QString::number(webPort),
                                     QStringLiteral("--zone-port"), QString::number(zonePort),
                                     QStringLiteral("--skill-actions"),
                                     QString::number(simulator.Options().skillActionsPerBattle)});
            if (!process.waitForStarted(5000))
                return false;
            for (int i = 0; i < 100; ++i) { // until it listens
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, webPort);
                if (probe.waitForConnected(100))
                    break;
                QThread::msleep(50);
            }
            const QByteArray landing =
                "http://127.0.0.1:" + QByteArray::number(webPort) + "/iframe.html";
            const auto signIn =
                sim::test::Http(webPort, "POST", "/cgi-bin/ptlogin",
                                {"Content-Type: application/x-www-form-urlencoded"},
                                "s_url=" + QUrl::toPercentEncoding(landing) + "&u=123456&p=xingye");
            QByteArray cookie = "Cookie: ";
            for (const QByteArray& setCookie : signIn.Headers("Set-Cookie"))
                cookie += setCookie.left(setCookie.indexOf(';')) + "; ";
            const auto answer =
                sim::test::Get(webPort, "/fcgi-bin/login2?platfrom_src=2", {cookie});
            const qsizetype from = answer.body.indexOf("&angel_key=");
            const qsizetype to = answer.body.indexOf("&skey=");
            if (from < 0 || to < from) {
                std::fputs("no login key from the simulator\n", stderr);
                return false;
            }
            key = answer.body.mid(from + 11, to - from - 11);
        }
        ctx.reference.LoadReferenceData(ReferenceText());
        ctx.session.Replace({.loginKey = BytesToHex(key.toStdString()),
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        ZoneSettings settings;
        settings.zoneHost = "127.0.0.1";
        settings.zoneDomain = simulator.Options().zoneDomain.toStdString();
        settings.zonePort = zonePort;
        zone = std::make_unique<ZoneClient>(ctx, settings, log, shell);
        if (!zone->ConnectBuiltInZone()) {
            std::fputs("no zone connection\n", stderr);
            return false;
        }
        PetRecord pet;
        pet.name = GBK("喵喵");
        pet.level = "12";
        pet.experienceToGo = "150";
        pet.levelExperience = "216";
        pet.skillCodes = {"0001", "012E", "01F1", "0022"};
        ctx.petBag.Set(PetBag{{pet, {}, {}, {}, {}, {}}, 1});
        ctx.wildMonsters.Set({{"000D", "013", GBK("火苗龙")}});
        return WaitFor([&] { return !ctx.profile.Get().nickname.empty(); }, 5000);
    }

    // Runs the loop until this many battle requests have gone out, then stops it after the battle.
    void Fight(std::size_t battles) {
        runner.Start({.run = [this](RunControl& run) {
            return RunWildBattle(run, log, {0, GBK("013|火苗龙"), 1, GBK("火焰喷发")});
        }});
        WaitFor([&] { return ctx.automation.wildBattleCount.load() >= static_cast<int>(battles); },
                24 * 3600 * 1000);
        runner.RequestStop();
        WaitFor([&] { return !runner.Active(); }, 60000);
    }

    sim::Simulator simulator;
    QString external;
    QProcess process;
    RunContext ctx;
    StatusLog log;
    QuietShell shell;
    std::unique_ptr<ZoneClient> zone;
    LoopRunner runner{ctx};
};

int Real(int battles, bool pushTrouble) {
    Client client({}); // a battle ends after its third skill action: both kinds of pause
    if (!client.Start())
        return 1;
    // Two services in trouble, and news at every battle's end for both.
    test::LoopbackHttpServer stalled;
    stalled.SetStalled(true);
    test::LoopbackHttpServer failing;
    failing.SetAnswer({500, "down"});
    push::PushOutbox outbox({});
    push::PushNewsSink news(outbox, QStringLiteral("figures"), {});
    QMetaObject::Connection told;
    if (pushTrouble) {
        std::vector<push::PushChannel> channels(2);
        channels[0].id = QStringLiteral("stalled");
        channels[0].address = stalled.Base() + QStringLiteral("/hook");
        channels[1].id = QStringLiteral("failing");
        channels[1].address = failing.Base() + QStringLiteral("/hook");
        outbox.Configure(channels, {});
        client.ctx.news.store(&news);
        told = QObject::connect(&client.runner, &LoopRunner::runFinished, [&client] {
            const int count = client.ctx.automation.wildBattleCount.load();
            client.ctx.news.load()->Tell({QStringLiteral("waiting-for-game"),
                                          QString::number(count),
                                          QStringLiteral("第 %1 场").arg(count)});
        });
    }
    const double cpuBefore = CpuSeconds(false);
    const auto start = Clock::now();
    client.Fight(static_cast<std::size_t>(battles));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(false) - cpuBefore;

    std::vector<double> lateMs;
    const sim::ZoneFrame* previous = nullptr;
    std::vector<sim::ZoneFrame> frames;
    for (auto& frame : client.simulator.Frames())
        if (sim::IsBattleMessage(frame.command))
            frames.push_back(frame);
    for (const auto& frame : frames) {
        if (previous != nullptr) {
            const int pause = sim::ScriptedPauseMs(previous->command);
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
    std::printf("pause end, late by: median %.3f ms, 95th percentile %.3f ms, worst %.3f ms, "
                "earliest %.3f ms\n",
                lateMs[lateMs.size() / 2], lateMs[lateMs.size() * 95 / 100], lateMs.back(),
                lateMs.front());
    std::printf("client CPU while the loop runs: %.2f s in %.1f s = %.3f %% of one core\n", cpu,
                wall, 100.0 * cpu / wall);
    if (pushTrouble) {
        QObject::disconnect(told);
        client.ctx.news.store(nullptr);
        std::printf("push: %zu requests to the stalled service, %zu to the failing one\n",
                    static_cast<std::size_t>(stalled.Requests().size()),
                    static_cast<std::size_t>(failing.Requests().size()));
    }
    return 0;
}

int Scaled(int battles, const QString& simulatorProgram) {
    SetTimeScale(0.001);
    sim::SimulatorOptions options;
    options.skillActionsPerBattle = 1;
    Client client(options, simulatorProgram);
    if (!client.Start())
        return 1;
    client.Fight(10);
    const auto [threadsBefore, residentBefore] = ThreadsAndResidentMiB();
    for (std::size_t fought = 10; fought < static_cast<std::size_t>(battles);) {
        fought += 10;
        client.Fight(fought);
    }
    const auto [threadsAfter, residentAfter] = ThreadsAndResidentMiB();
    std::printf("battles: %d (loops of ten, stopped and started), wild battle count %d\n", battles,
                client.ctx.automation.wildBattleCount.load());
    std::printf("threads: %d after ten battles, %d at the end\n", threadsBefore, threadsAfter);
    std::printf("resident memory: %.1f MiB after ten battles, %.1f MiB at the end\n",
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
        return Real(args[real + 1].toInt(), args.contains(QStringLiteral("--push-trouble")));
    if (scaled > 0 && scaled + 1 < args.size()) {
        // The simulator beside this program runs as a process of its own, so that the memory
        // measured is the client's alone.
        const QString simulatorProgram =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../xingye-sim");
        return Scaled(args[scaled + 1].toInt(), simulatorProgram);
    }
    std::fputs("usage: xy_wild_battle_figures --real BATTLES [--push-trouble] | --scaled BATTLES\n",
               stderr);
    return 2;
}
