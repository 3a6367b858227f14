// A day of hostile unattended play on the scaled clock, to show what the client's memory does
// (not a test; scripts/memory-day.sh runs it):
//
//   xy_memory_day [--hours 24] [--scale 0.005] [--cut-every 10] [--close-every 360]
//                 [--closed-for 11] [--expire-every 0] [--detail] [--no-teardown]
//
// The whole client (ClientApp, its windows on the offscreen platform, the real sign-in helper for
// the first sign-in, statistics, push news) plays the wild battle loop as --start wild starts it,
// with reconnection on, against the simulator in a process of its own (this program again, with
// --simulator FILE), so that only the client's memory is counted. Every --cut-every minutes of the
// game's clock the server drops the connection; every --close-every minutes the game closes for
// --closed-for minutes; every --expire-every minutes (0: never) the web session expires, and the
// client, then one at the desktop, signs in again in the helper's browser. Push messages go to a
// service that takes every request and never answers. Once an hour of the game's clock one line:
// the hour, the client's private memory (Private_Clean + Private_Dirty of /proc/self/smaps_rollup),
// the heap in use (mallinfo2), the resident memory, the threads and the battles so far.

#include "app/client_app.h"
#include "app/end_program.h"
#include "app/overuse_hour.h"
#include "app/settings_files.h"
#include "play/loop_starter.h"
#include "play/wild_battle_controller.h"
#include "sim/simulator.h"
#include "ui/client_look.h"
#include "ui/drawing_threads.h"
#include "ui/message_box.h"
#include "ui/translations.h"
#include "util/delay.h"
#include "util/heap_keeper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// The simulator's side: commands on standard input, one a line (cut, close, open, battles).
int RunSimulator(const QString& configFile) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    options.writeGapMs = 2; // the client's pauses are scaled; the server keeps up with them
    options.recordFrames = false;
    sim::Simulator simulator(options);
    if (!simulator.Start() || !simulator.WriteClientConfig(configFile)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(simulator.ErrorText()));
        return 1;
    }
    // A push service that takes every request and never answers.
    QTcpServer stalledPush;
    if (stalledPush.listen(QHostAddress::LocalHost)) {
        QFile port(configFile + u".push"_s);
        if (port.open(QIODevice::WriteOnly))
            port.write(QByteArray::number(stalledPush.serverPort()));
    }
    QObject::connect(&stalledPush, &QTcpServer::newConnection, [&stalledPush] {
        while (QTcpSocket* socket = stalledPush.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&simulator] {
        char line[64] = {};
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        const QByteArray command = QByteArray(line, static_cast<int>(got)).trimmed();
        if (command == "cut")
            simulator.CloseZoneConnection();
        else if (command == "close")
            simulator.SetGameClosed(true);
        else if (command == "open")
            simulator.SetGameClosed(false);
        else if (command == "expire")
            simulator.ExpireWebSession();
    });
    return QCoreApplication::exec();
}

struct Memory {
    qint64 privateKib = 0;
    qint64 rssKib = 0;
    qint64 heapKib = 0;
    int threads = 0;
};

Memory Measure() {
    Memory memory;
    QFile rollup(u"/proc/self/smaps_rollup"_s);
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2)
                continue;
            if (parts[0] == "Private_Clean:" || parts[0] == "Private_Dirty:")
                memory.privateKib += parts[1].toLongLong();
            else if (parts[0] == "Rss:")
                memory.rssKib = parts[1].toLongLong();
        }
    }
    memory.heapKib = static_cast<qint64>(mallinfo2().uordblks / 1024);
    memory.threads = static_cast<int>(
        QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return memory;
}

// Private memory by kind of mapping, for --detail: the main heap, anonymous maps (other threads'
// heaps, large blocks, thread stacks) and files.
QString PrivateByKind() {
    QFile smaps(u"/proc/self/smaps"_s);
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    qint64 heap = 0, anonymous = 0, files = 0, anonymousMaps = 0;
    enum { Heap, Anonymous, File } kind = File;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        if (parts[0].contains('-') && !parts[0].endsWith(':')) {
            const QByteArray name = parts.size() >= 6 ? parts[5] : QByteArray();
            kind = name == "[heap]" ? Heap : (name.isEmpty() ? Anonymous : File);
            if (kind == Anonymous)
                ++anonymousMaps;
            continue;
        }
        if (parts[0] != "Private_Clean:" && parts[0] != "Private_Dirty:")
            continue;
        const qint64 kib = parts.value(1).toLongLong();
        (kind == Heap ? heap : kind == Anonymous ? anonymous : files) += kib;
    }
    QStringList threads;
    for (const QString& task :
         QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/%1/comm"_s.arg(task));
        if (comm.open(QIODevice::ReadOnly))
            threads << QString::fromUtf8(comm.readAll().trimmed());
    }
    threads.sort();
    return u" heap=%1 anon=%2 (%3 maps) files=%4 threads=%5"_s.arg(heap)
        .arg(anonymous)
        .arg(anonymousMaps)
        .arg(files)
        .arg(threads.join(u','));
}

double Argument(const QStringList& arguments, const QString& name, double fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toDouble() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--simulator") {
        QCoreApplication app(argc, argv);
        return RunSimulator(QString::fromLocal8Bit(argv[2]));
    }
    LimitHeapArenas(); // as main() does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    }
    QApplication app(argc, argv);
    // As main() sets the client up.
    ui::ApplyClientLook(app);
    ui::KeepDrawingOnOnePoolThread();
    ui::InstallChineseTranslations(app);
    const QStringList arguments = QCoreApplication::arguments();
    const int hours = static_cast<int>(Argument(arguments, u"--hours"_s, 24));
    const double scale = Argument(arguments, u"--scale"_s, 0.005);
    const int cutEvery = static_cast<int>(Argument(arguments, u"--cut-every"_s, 10));
    const int closeEvery = static_cast<int>(Argument(arguments, u"--close-every"_s, 360));
    const int closedFor = static_cast<int>(Argument(arguments, u"--closed-for"_s, 11));
    const bool detail = arguments.contains(u"--detail"_s);
    // An expired web session needs a sign-in, which only a client at the desktop waits for.
    const int expireEvery = static_cast<int>(Argument(arguments, u"--expire-every"_s, 0));

    QTemporaryDir dir;
    const QString configFile = dir.filePath(u"config.ini"_s);
    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QCoreApplication::applicationFilePath(), {u"--simulator"_s, configFile});
    for (int i = 0; i < 100 && !QFileInfo(configFile).size(); ++i)
        QThread::msleep(100);
    if (!QFileInfo(configFile).size()) {
        std::fprintf(stderr, "xy_memory_day: the simulator did not start\n");
        return 1;
    }
    const auto tell = [&simulator](const char* command) {
        simulator.write(QByteArray(command) + "\n");
        simulator.waitForBytesWritten(1000);
    };

    const QString work = dir.filePath(u"work"_s);
    QDir().mkpath(work);
    QFile pushPort(configFile + u".push"_s);
    QByteArray push;
    if (pushPort.open(QIODevice::ReadOnly))
        push = "[push]\nwebhook_url = http://127.0.0.1:" + pushPort.readAll() +
               "/hook\nlevel_up = true\nquiet =\ndigest_at =\n";
    QFile options(QDir(work).filePath(u"options.ini"_s));
    if (options.open(QIODevice::WriteOnly))
        options.write("[reconnect]\nenabled = true\nmax_attempts = 1000\n" + push);
    options.close();

    SetTimeScale(scale);
    ui::SetNobodyToClick(expireEvery == 0);
    ui::SetMessageHook([](const ui::MessageRequest& request) {
        std::fprintf(stderr, "xy_memory_day: message: %s\n", qPrintable(request.text));
        return false;
    });
    app::SetEndProgramHandler([](int code) {
        std::fprintf(stderr, "xy_memory_day: the client ended with %d\n", code);
        QCoreApplication::exit(1);
    });
    const app::WorkingFolder folder = app::MakeWorkingFolder(work, configFile);
    app::SettingsFiles settings(folder.settings);
    auto client = std::make_unique<app::ClientApp>(
        app::ClientApp::Options{folder,
                                app::LoadServiceSettings(configFile),
                                &settings,
                                QStringLiteral(XY_SIGNIN_HELPER),
                                {},
                                {},
                                expireEvery == 0});
    const auto overuseHour = app::WaitOutOveruseHour(*client);
    QObject::connect(client.get(), &app::ClientApp::loggedIn, client.get(),
                     [&client] { client->Starter().Begin({}, {}, play::StartFor::CommandLine); });

    int minute = 0;
    int battles = 0;
    QObject::connect(&client->WildBattleLoop().Runner(), &LoopRunner::runFinished,
                     [&battles] { ++battles; });
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    std::printf("hour private_kib heap_kib rss_kib threads battles\n");
    QObject::connect(&clock, &QTimer::timeout, [&] {
        ++minute;
        if (closeEvery > 0 && minute % closeEvery == closeEvery / 2)
            tell("close");
        else if (closeEvery > 0 && minute % closeEvery == closeEvery / 2 + closedFor)
            tell("open");
        else if (expireEvery > 0 && minute % expireEvery == expireEvery / 2) {
            tell("expire");
            tell("cut");
        } else if (cutEvery > 0 && minute % cutEvery == 0)
            tell("cut");
        if (minute % 60 == 0) {
            const Memory m = Measure();
            std::printf("%d %lld %lld %lld %d %d%s\n", minute / 60, m.privateKib, m.heapKib,
                        m.rssKib, m.threads, battles, detail ? qPrintable(PrivateByKind()) : "");
            std::fflush(stdout);
        }
        if (minute >= hours * 60)
            QCoreApplication::quit();
    });
    QObject::connect(client.get(), &app::ClientApp::loggedIn, [&clock] {
        if (!clock.isActive())
            clock.start(ScaledMs(60 * 1000));
    });
    client->Start();
    const int code = QApplication::exec();
    if (arguments.contains(u"--no-teardown"_s)) {
        // For a heap profiler: everything the client holds at the end shows as not freed.
        simulator.kill();
        simulator.waitForFinished(5000);
        std::fflush(stdout);
        std::_Exit(code);
    }
    client->MarkEnding();
    client.reset();
    simulator.closeWriteChannel();
    simulator.waitForFinished(5000);
    return code;
}
