// The fleet's own cost at many accounts (docs/performance.md, "The fleet"): its private memory
// and CPU time while one page polls /api/accounts every 2 s, and how long the first load of the
// page takes. The accounts' clients are stand-ins: this program answers every folder's control
// channel itself (a made-up status, its battles counting up), so the fleet finds each one
// answering and watches it as it would its own client, without a thousand client processes.
// What it does not count: the fleet's bookkeeping of a child process per account. It watches
// the fleet for half the time without a page first, to tell what the page adds.
//   build/bench/xy_fleet_figures [--accounts 1000] [--seconds 60]
// Not a test: it prints figures and asserts nothing about them.

#include "control/control_protocol.h"
#include "control/control_server.h"
#include "fleet/process_figures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What one GET gave. The defaults, an empty body and ms at -1, mean no connection was made; an
// empty body with a time of 0 or more means the end of the headers never came.
struct Fetched {
    QByteArray body;
    double ms = -1;
};

// One GET on a new connection, from connecting to the last byte of the body.
Fetched Fetch(quint16 port, const QByteArray& path, const QByteArray& token) {
    // Started before the socket connects, so that ms includes setting up the connection.
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: xingye_fleet=" + token +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // Both stay -1 until known: head until the blank line after the headers is found, length until
    // a content-length header is read.
    qsizetype head = -1;
    qint64 length = -1;
    // Ends when the counted body is complete, when the server closes the connection, or after 10 s
    // without a new byte; in the last case the body may be cut short.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000)) {
        answer += socket.readAll();
        head = answer.indexOf("\r\n\r\n");
        if (head < 0)
            continue;
        // Only the bytes before the blank line are searched, so text in the body cannot pass for
        // the header. Without the header, length stays -1 and the loop reads until the server
        // closes, as Connection: close asks it to.
        static const QRegularExpression kLength(u"(?i)\r\ncontent-length: *(\\d+)"_s);
        const auto match = kLength.match(QString::fromLatin1(answer.left(head)));
        length = match.hasMatch() ? match.captured(1).toLongLong() : -1;
        // The 4 is the blank line's own "\r\n\r\n": with head 120 and length 500 the answer is
        // whole at 624 bytes.
        if (length >= 0 && answer.size() >= head + 4 + length)
            break;
    }
    return {head < 0 ? QByteArray() : answer.mid(head + 4), clock.nsecsElapsed() / 1e6};
}

// The number after name, or fallback when name is absent or is the last argument. Text that is not
// a number gives 0, not fallback.
int Option(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Line by line, so that each figure shows at once even when the output goes to a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList arguments = app.arguments();
    const int accounts = Option(arguments, u"--accounts"_s, 1000);
    const int seconds = Option(arguments, u"--seconds"_s, 60);

    QTemporaryDir dir;
    const QString root = QDir(dir.path()).filePath(u"fleet"_s);
    // Declared after dir and so destroyed before it: the channels are gone when their folders are
    // removed.
    std::vector<std::unique_ptr<xy::control::ControlServer>> channels;
    qint64 battles = 0;
    for (int i = 0; i < accounts; ++i) {
        // Padded to four digits: i = 0 gives account-0001, i = 999 gives account-1000.
        const QString name = u"account-%1"_s.arg(i + 1, 4, 10, QChar(u'0'));
        const QString folder = QDir(root).filePath(name);
        QDir().mkpath(folder);
        // i is copied because it changes with each turn of the loop; battles is taken by reference
        // because the accounts share one count.
        auto channel = std::make_unique<xy::control::ControlServer>(
            folder, [i, &battles](const xy::control::Request& request) {
                if (request.kind != xy::control::RequestKind::Status)
                    return xy::control::OkAnswer();
                xy::control::Status status;
                status.account = QString::number(100001 + i);
                status.nickname = u"星野小勇士"_s;
                status.phase = u"logged-in"_s;
                status.loop = u"wild"_s;
                // Counts status requests over all accounts together and shows a tenth: the 9th
                // request gives 0, the 10th 1, the 25th 2.
                status.battles = ++battles / 10;
                status.expPerHour = 5400;
                status.level = 23;
                status.lastLog = u"战斗结束，获得经验 150"_s;
                status.lastProgress = QDateTime::currentDateTime();
                status.loopSince = QDateTime::currentDateTime().addSecs(-3600);
                return xy::control::StatusAnswer(status);
            });
        QString why;
        if (!channel->Listen(&why)) {
            std::fprintf(stderr, "channel %d: %s\n", i, qPrintable(why));
            return 1;
        }
        channels.push_back(std::move(channel));
    }

    QProcess fleet;
    // Port 0 lets the system pick a free port, which is why the port is read from the fleet's
    // output below. /bin/false exits at once, so a client started from here would do nothing.
    fleet.start(QStringLiteral(XY_FLEET_PROGRAM),
                {u"--root"_s, root, u"--client"_s, u"/bin/false"_s, u"--listen"_s, u"127.0.0.1:0"_s,
                 u"--login-gap"_s, u"0"_s});
    if (!fleet.waitForStarted())
        return 1;
    QString said;
    static const QRegularExpression kPage(u"网页：http://127\\.0\\.0\\.1:(\\d+)/"_s);
    if (!QTest::qWaitFor(
            [&] {
                // Gathered over the tries, since the line with the address may arrive in pieces.
                said += QString::fromUtf8(fleet.readAllStandardError());
                return kPage.match(said).hasMatch();
            },
            30000))
        return 1;
    const auto port = static_cast<quint16>(kPage.match(said).captured(1).toUInt());
    QFile tokenFile(QDir(root).filePath(u".xingye-fleet/token"_s));
    if (!tokenFile.open(QIODevice::ReadOnly))
        return 1;
    // Trimmed because a line end in the token would break the Cookie header in Fetch.
    const QByteArray token = tokenFile.readAll().trimmed();

    // Every account answering, as the page would show it.
    QElapsedTimer ready;
    ready.start();
    // The size is compared first because all_of is true for an empty list, which is what a failed
    // Fetch gives. Running out of the five minutes does not stop the run; it prints "no" and makes
    // the exit code 1.
    const bool allAnswer = QTest::qWaitFor(
        [&] {
            fleet.readAllStandardError();
            const QJsonArray list =
                QJsonDocument::fromJson(Fetch(port, "/api/accounts", token).body).array();
            return list.size() == accounts &&
                   std::all_of(list.begin(), list.end(), [](const QJsonValue& account) {
                       return account.toObject().value("phase"_L1) == u"logged-in"_s;
                   });
        },
        300000);
    std::printf("accounts %d, all answering: %s after %.1f s\n", accounts, allAnswer ? "yes" : "no",
                ready.elapsed() / 1000.0);

    // Kept apart from the 20 loads after it, so that the cost of a first load does not blur their
    // median.
    const Fetched firstPage = Fetch(port, "/", token);
    std::vector<double> pages;
    for (int i = 0; i < 20; ++i)
        pages.push_back(Fetch(port, "/", token).ms);
    std::sort(pages.begin(), pages.end());

    const QString pid = QString::number(fleet.processId());
    // First without a page: what watching the accounts costs alone.
    const xy::fleet::ProcessFigures unwatched = xy::fleet::ReadProcessFigures(pid);
    QElapsedTimer quiet;
    quiet.start();
    // Half of seconds, in milliseconds: 60 gives 30,000.
    while (quiet.elapsed() < seconds * 500LL) {
        fleet.readAllStandardError();
        QTest::qWait(500);
    }
    const double quietWall = quiet.elapsed() / 1000.0;
    // The CPU time counts up over the process's life, so the cost of a stretch is the difference
    // of two readings.
    const double quietCpu = xy::fleet::ReadProcessFigures(pid).cpuSeconds.value_or(0) -
                            unwatched.cpuSeconds.value_or(0);

    // Read anew, so that the quiet stretch is not charged to the page.
    const xy::fleet::ProcessFigures before = xy::fleet::ReadProcessFigures(pid);
    QElapsedTimer clock;
    clock.start();
    std::vector<double> polls;
    qint64 jsonBytes = 0;
    qint64 mostPrivate = 0;
    while (clock.elapsed() < seconds * 1000LL) {
        const Fetched accountsAnswer = Fetch(port, "/api/accounts", token);
        polls.push_back(accountsAnswer.ms);
        jsonBytes = accountsAnswer.body.size();
        fleet.readAllStandardError();
        // Sampled once a poll; a peak between two samples goes unseen.
        mostPrivate =
            std::max(mostPrivate, xy::fleet::ReadProcessFigures(pid).privateBytes.value_or(0));
        // The wait follows the answer, so a round lasts 2 s plus the time of the fetch.
        QTest::qWait(2000);
    }
    const double wall = clock.elapsed() / 1000.0;
    const xy::fleet::ProcessFigures after = xy::fleet::ReadProcessFigures(pid);
    // Sorted for the median in the middle and the slowest at the back.
    std::sort(polls.begin(), polls.end());

    const double cpu = after.cpuSeconds.value_or(0) - before.cpuSeconds.value_or(0);
    std::printf("first load of /: %.2f ms (%lld bytes); median of the next 20: %.2f ms\n",
                firstPage.ms, static_cast<long long>(firstPage.body.size()),
                pages[pages.size() / 2]);
    std::printf("/api/accounts every 2 s for %.0f s: median %.1f ms, slowest %.1f ms, %lld bytes\n",
                wall, polls[polls.size() / 2], polls.back(), static_cast<long long>(jsonBytes));
    std::printf("fleet process: private %.1f MiB (most %.1f MiB), resident %.1f MiB\n",
                after.privateBytes.value_or(0) / 1048576.0, mostPrivate / 1048576.0,
                after.residentBytes.value_or(0) / 1048576.0);
    std::printf("fleet process without a page: CPU %.2f s in %.0f s = %.2f %% of one core\n",
                quietCpu, quietWall, 100.0 * quietCpu / quietWall);
    // For example, 1.5 s of CPU in 60 s is 2.50 %.
    std::printf("fleet process with the page: CPU %.2f s in %.0f s = %.2f %% of one core\n", cpu,
                wall, 100.0 * cpu / wall);

    // Asked to end while the channels still exist, and given up to 60 s for it.
    fleet.terminate();
    fleet.waitForFinished(60000);
    return allAnswer ? 0 : 1;
}
