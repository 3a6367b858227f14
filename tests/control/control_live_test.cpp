// Two clients on the simulator's many accounts, each in a working folder of its own, driven from
// another process by xingye-ctl as a scheduler would: their state, a wild loop started, its battles
// counted, stopped, and both clients ended as a closed main window ends them.

#include "control/control_client.h"
#include "fake_notify_socket.h"
#include "sim/simulator.h"
#include "tests/support/live_programs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

using CtlResult = test::ProgramResult;

CtlResult Ctl(const QStringList& args) {
    return test::RunProgram(QStringLiteral(XY_CTL_PROGRAM), args);
}

control::Status StatusOf(const QString& folder) {
    const control::Reply reply = control::Ask(folder, {control::RequestKind::Status, {}, {}});
    return reply.outcome == control::Reply::Outcome::Answered
               ? control::StatusFromAnswer(reply.answer)
               : control::Status{};
}

// Polls a client's status without blocking the simulator, which runs on a thread of its own.
bool WaitForStatus(const QString& folder, const std::function<bool(const control::Status&)>& done,
                   int timeoutMs) {
    return QTest::qWaitFor([&] { return done(StatusOf(folder)); }, timeoutMs);
}

class ControlLive : public testing::Test {
protected:
    void SetUp() override {
        config = dir.filePath(u"config.ini"_s);
        QString error;
        simulator = test::StartPlayingSimulator(2, config, &error);
        ASSERT_TRUE(simulator) << error.toStdString();
    }

    void TearDown() override {
        for (auto& client : clients) {
            // What a client said, for a run that failed.
            if (HasFailure())
                std::fprintf(stderr, "%s\n",
                             client->readAllStandardError().right(4000).constData());
            if (client->state() != QProcess::NotRunning) {
                client->kill();
                client->waitForFinished(5000);
            }
        }
    }

    QString StartClient(int number, const QStringList& more = {}) {
        // A folder that does not exist yet, as a new player's, unless the test has made it.
        const QString folder = dir.filePath(u"account-"_s + QString::number(number));
        auto client = std::make_unique<QProcess>();
        client->setStandardOutputFile(QProcess::nullDevice());
        client->setProcessEnvironment(test::ClientEnvironment());
        client->start(QStringLiteral(XY_CLIENT_PROGRAM),
                      QStringList{u"--workdir"_s, folder, u"--config"_s, config} + more);
        clients.push_back(std::move(client));
        return folder;
    }

    QTemporaryDir dir;
    QString config;
    std::unique_ptr<sim::Simulator> simulator;
    std::vector<std::unique_ptr<QProcess>> clients;
};

TEST_F(ControlLive, TwoClientsAreWatchedStartedStoppedAndEndedByCtl) {
    // Signed in one after another, as the accounts window does it.
    const QString first = StartClient(1);
    // The channel answers from the start; a loop cannot start before the login.
    ASSERT_TRUE(WaitForStatus(
        first, [](const auto& s) { return !s.phase.isEmpty(); }, 30000));
    if (StatusOf(first).phase == u"signing-in"_s) {
        const CtlResult early = Ctl({u"start"_s, first});
        EXPECT_EQ(early.code, 3);
        EXPECT_TRUE(early.err.contains(u"还没有登录（登录中）"_s)) << early.err.toStdString();
    }
    ASSERT_TRUE(WaitForStatus(
        first, [](const auto& s) { return s.phase == u"logged-in"_s; }, 90000))
        << StatusOf(first).phase.toStdString() << ": " << StatusOf(first).lastLog.toStdString();
    // As the accounts window starts its second row.
    const QString second = StartClient(2, {u"--cascade"_s, u"1"_s});
    ASSERT_TRUE(WaitForStatus(
        second, [](const auto& s) { return s.phase == u"logged-in"_s; }, 90000))
        << StatusOf(second).phase.toStdString() << ": " << StatusOf(second).lastLog.toStdString();

    CtlResult status = Ctl({u"status"_s, first, second});
    ASSERT_EQ(status.code, 0) << status.err.toStdString();
    const QStringList rows = status.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << status.out.toStdString();
    for (const QString& row : rows.mid(1)) {
        EXPECT_TRUE(row.contains(u" 已登录 "_s)) << row.toStdString();
        EXPECT_EQ(row.split(u' ', Qt::SkipEmptyParts).value(3), u"-"_s) << row.toStdString();
    }
    QStringList accounts{StatusOf(first).account, StatusOf(second).account};
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList{u"100001"_s, u"100002"_s}));
    // The nickname of the simulator's login reply.
    EXPECT_EQ(StatusOf(first).nickname, u"星野小勇士"_s);

    const CtlResult start = Ctl({u"start"_s, first, u"--monster"_s, u"1"_s});
    ASSERT_EQ(start.code, 0) << start.err.toStdString();
    ASSERT_TRUE(WaitForStatus(
        first, [](const auto& s) { return s.loop == u"wild"_s && s.battles >= 1; }, 120000))
        << StatusOf(first).lastLog.toStdString();
    // The other account was not started.
    EXPECT_EQ(StatusOf(second).loop, u"none"_s);
    EXPECT_EQ(StatusOf(second).battles, 0);

    EXPECT_EQ(Ctl({u"show"_s, second}).code, 0);
    // The server drops the idle account's connection (the newest): without reconnection it stays
    // lost, and says so.
    simulator->CloseZoneConnection();
    EXPECT_TRUE(WaitForStatus(
        second, [](const auto& s) { return s.phase == u"connection-lost"_s; }, 20000));
    EXPECT_EQ(StatusOf(first).phase, u"logged-in"_s);

    const CtlResult stop = Ctl({u"stop"_s, first});
    ASSERT_EQ(stop.code, 0) << stop.err.toStdString();
    EXPECT_TRUE(WaitForStatus(
        first, [](const auto& s) { return s.loop == u"none"_s; }, 60000));

    // Ending saves the main window's position, as closing it does.
    for (const QString& folder : {first, second})
        for (const char* file : {"ckwz/1.ini", "ckwz/2.ini"})
            QFile::remove(QDir(folder).filePath(QString::fromLatin1(file)));
    // Both at once, as the usage line says.
    EXPECT_EQ(Ctl({u"quit"_s, first, second}).code, 0);
    for (auto& client : clients) {
        ASSERT_TRUE(client->waitForFinished(30000));
        EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client->exitCode(), 0);
    }
    for (const QString& folder : {first, second}) {
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(u"ckwz/1.ini"_s))) << folder.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(u"ckwz/2.ini"_s))) << folder.toStdString();
    }
    // The second main window opened a cascade step away from the first, and kept that place.
    for (const char* file : {"ckwz/1.ini", "ckwz/2.ini"}) {
        QFile kept(QDir(second).filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("32")) << file;
    }

    const CtlResult gone = Ctl({u"status"_s, first});
    EXPECT_EQ(gone.code, 1);
    EXPECT_TRUE(gone.err.contains(u"中没有正在运行的客户端"_s)) << gone.err.toStdString();
}

// A start that comes while a stopped loop still finishes its battle is not dropped: the fresh
// loop starts once the stopped one is idle, and fights on.
TEST_F(ControlLive, AStartWhileTheStoppedLoopFinishesStartsItAgainOnceIdle) {
    const QString folder = StartClient(1);
    ASSERT_TRUE(WaitForStatus(
        folder, [](const auto& s) { return s.phase == u"logged-in"_s; }, 90000))
        << StatusOf(folder).phase.toStdString() << ": " << StatusOf(folder).lastLog.toStdString();
    ASSERT_EQ(Ctl({u"start"_s, folder, u"--monster"_s, u"1"_s}).code, 0);
    ASSERT_TRUE(WaitForStatus(
        folder, [](const auto& s) { return s.loop == u"wild"_s && s.battles >= 1; }, 120000))
        << StatusOf(folder).lastLog.toStdString();

    ASSERT_EQ(Ctl({u"stop"_s, folder}).code, 0);
    const int battlesAtStop = StatusOf(folder).battles;
    const CtlResult start = Ctl({u"start"_s, folder, u"--monster"_s, u"1"_s});
    ASSERT_EQ(start.code, 0) << start.err.toStdString();
    // The stopped battle ends, then at least one battle of the new start.
    EXPECT_TRUE(WaitForStatus(
        folder,
        [battlesAtStop](const auto& s) {
            return s.loop == u"wild"_s && s.battles >= battlesAtStop + 2;
        },
        120000))
        << StatusOf(folder).loop.toStdString() << " " << StatusOf(folder).battles << ": "
        << StatusOf(folder).lastLog.toStdString();
    EXPECT_EQ(Ctl({u"quit"_s, folder}).code, 0);
    ASSERT_TRUE(clients.front()->waitForFinished(30000));
}

// Two starts one after the other, in either order, while the first is still being prepared (the
// temple method waits for the pet bag, the wild loop for its lists): the second is refused, and
// the wire shows one loop only.
TEST_F(ControlLive, ASecondStartWhileTheFirstIsPreparedIsRefused) {
    constexpr std::uint32_t kBattleRequest = 0x000B0001;
    const QString folder = StartClient(1);
    ASSERT_TRUE(WaitForStatus(
        folder, [](const auto& s) { return s.phase == u"logged-in"_s; }, 90000))
        << StatusOf(folder).lastLog.toStdString();
    struct Case {
        QStringList first, second;
        QString loop;
    };
    const Case cases[] = {{{u"--temple"_s, u"2"_s}, {}, u"temple-2"_s},
                          {{}, {u"--temple"_s, u"2"_s}, u"wild"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop.toStdString());
        simulator->ClearRecord();
        const CtlResult first = Ctl(QStringList{u"start"_s, folder} + c.first);
        ASSERT_EQ(first.code, 0) << first.err.toStdString();
        const CtlResult second = Ctl(QStringList{u"start"_s, folder} + c.second);
        EXPECT_EQ(second.code, 3) << second.out.toStdString();
        EXPECT_TRUE(second.err.contains(u"另一个循环正在"_s)) << second.err.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return simulator->FramesWithCommand(kBattleRequest).size() >= 3; }, 120000))
            << StatusOf(folder).lastLog.toStdString();
        EXPECT_EQ(StatusOf(folder).loop, c.loop);
        ASSERT_EQ(Ctl({u"stop"_s, folder}).code, 0);
        ASSERT_TRUE(WaitForStatus(
            folder, [](const auto& s) { return s.loop == u"none"_s; }, 120000));
        // One loop's battles: every request names the same monster.
        const auto battles = simulator->FramesWithCommand(kBattleRequest);
        const QByteArray monster = battles.front().payload.mid(3, 2);
        for (const auto& battle : battles)
            EXPECT_EQ(battle.payload.mid(3, 2).toHex(), monster.toHex());
    }
    EXPECT_EQ(Ctl({u"quit"_s, folder}).code, 0);
    ASSERT_TRUE(clients.front()->waitForFinished(30000));
}

// The plan of one client and the other loops of the other, from another process: xingye-ctl plan
// says and starts the plan, start --credit farms on the other account, and neither touches the
// other client.
TEST_F(ControlLive, APlanAndTheOtherLoopsAreStartedByCtl) {
    const QString first = dir.filePath(u"account-1"_s);
    QDir().mkpath(first);
    {
        QFile plan(QDir(first).filePath(u"plan.ini"_s));
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
        plan.write("[plan]\nversion = 1\nrepeat = once\n[task1]\nkind = temple\nmethod = 2\n"
                   "until = battles:1\n");
    }
    ASSERT_EQ(StartClient(1), first);
    ASSERT_TRUE(WaitForStatus(
        first, [](const auto& s) { return s.phase == u"logged-in"_s; }, 90000));
    const QString second = StartClient(2);
    ASSERT_TRUE(WaitForStatus(
        second, [](const auto& s) { return s.phase == u"logged-in"_s; }, 90000));

    CtlResult shown = Ctl({u"plan"_s, first});
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, first + u": 第 1/1 项：已暂停\n"_s);
    EXPECT_EQ(Ctl({u"plan"_s, second}).out, second + u": 没有计划\n"_s);
    const CtlResult refused = Ctl({u"plan"_s, second, u"start"_s});
    EXPECT_EQ(refused.code, 3);
    EXPECT_TRUE(refused.err.contains(u"计划里没有任务"_s)) << refused.err.toStdString();

    ASSERT_EQ(Ctl({u"plan"_s, first, u"start"_s}).code, 0);
    ASSERT_TRUE(WaitForStatus(
        first, [](const auto& s) { return s.loop == u"temple-2"_s; }, 60000))
        << StatusOf(first).lastLog.toStdString();
    const CtlResult other = Ctl({u"start"_s, second, u"--credit"_s, u"2"_s});
    ASSERT_EQ(other.code, 0) << other.err.toStdString();
    ASSERT_TRUE(WaitForStatus(
        second, [](const auto& s) { return s.loop == u"credit"_s; }, 60000))
        << StatusOf(second).lastLog.toStdString();
    EXPECT_TRUE(StatusOf(second).plan.isNull());

    // The plan's one run, and it is done; the farming goes on beside it until it is stopped.
    ASSERT_TRUE(WaitForStatus(
        first,
        [](const auto& s) {
            return s.plan.toObject().value("state"_L1).toString() == u"done"_s &&
                   s.loop == u"none"_s;
        },
        90000))
        << StatusOf(first).lastLog.toStdString();
    EXPECT_EQ(Ctl({u"plan"_s, first}).out, first + u": 第 1/1 项：已完成\n"_s);
    EXPECT_EQ(StatusOf(second).loop, u"credit"_s);
    ASSERT_EQ(Ctl({u"stop"_s, second}).code, 0);
    EXPECT_TRUE(WaitForStatus(
        second, [](const auto& s) { return s.loop == u"none"_s; }, 60000));
    EXPECT_EQ(Ctl({u"start"_s, second, u"--temple"_s, u"9"_s}).code, 3);

    EXPECT_EQ(Ctl({u"quit"_s, first}).code, 0);
    EXPECT_EQ(Ctl({u"quit"_s, second}).code, 0);
    for (auto& client : clients)
        ASSERT_TRUE(client->waitForFinished(30000));
}

// Started by a scheduler with --start plan: the plan starts once the client is logged in.
TEST_F(ControlLive, StartPlanStartsTheFoldersPlanOnceLoggedIn) {
    const QString folder = dir.filePath(u"account-1"_s);
    QDir().mkpath(folder);
    {
        QFile plan(QDir(folder).filePath(u"plan.ini"_s));
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
        plan.write("[task1]\nkind = temple\nmethod = 2\nuntil = battles:1\n");
    }
    ASSERT_EQ(StartClient(1, {u"--start"_s, u"plan"_s}), folder);
    ASSERT_TRUE(WaitForStatus(
        folder,
        [](const auto& s) {
            return s.plan.toObject().value("state"_L1).toString() == u"done"_s &&
                   s.loop == u"none"_s;
        },
        120000))
        << StatusOf(folder).lastLog.toStdString();
    EXPECT_EQ(Ctl({u"quit"_s, folder}).code, 0);
    ASSERT_TRUE(clients.front()->waitForFinished(30000));
}

} // namespace

namespace {

// A playing client tells when its loop last advanced and is healthy; frozen (SIGSTOP), the same
// client is unreachable and said so in time; woken, healthy again.
TEST_F(ControlLive, HealthFollowsTheLoopsProgressAndAFrozenClientIsUnreachable) {
    const QString folder = StartClient(1, {u"--start"_s, u"wild"_s});
    ASSERT_TRUE(WaitForStatus(
        folder, [](const auto& s) { return s.loop == u"wild"_s && s.battles >= 1; }, 120000))
        << StatusOf(folder).lastLog.toStdString();
    const control::Status playing = StatusOf(folder);
    EXPECT_TRUE(playing.lastProgress.isValid());
    EXPECT_TRUE(playing.loopSince.isValid());
    EXPECT_LE(playing.loopSince, playing.lastProgress);

    CtlResult health = Ctl({u"health"_s, folder});
    EXPECT_EQ(health.code, 0) << health.out.toStdString();
    EXPECT_TRUE(health.out.contains(u"  健康  刷野，"_s)) << health.out.toStdString();

    const qint64 pid = clients.front()->processId();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    health = Ctl({u"health"_s, u"--json"_s, folder});
    ::kill(static_cast<pid_t>(pid), SIGCONT);
    EXPECT_EQ(health.code, 1);
    const QJsonArray rows = QJsonDocument::fromJson(health.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1) << health.out.toStdString();
    EXPECT_EQ(rows[0].toObject().value("health"_L1).toString(), u"unreachable"_s);
    EXPECT_EQ(rows[0].toObject().value("channel"_L1).toString(), u"no-answer"_s);

    EXPECT_EQ(Ctl({u"health"_s, folder}).code, 0);
    EXPECT_EQ(Ctl({u"quit"_s, folder}).code, 0);
    ASSERT_TRUE(clients.front()->waitForFinished(30000));
}

} // namespace

namespace {

// Started as a service of Type=notify: the client says READY=1 once logged in, WATCHDOG=1 with
// its status while it plays, and STOPPING=1 when it ends.
TEST_F(ControlLive, ServiceManagerIsToldReadinessLifeAndStatus) {
    const QByteArray socketPath = QFile::encodeName(dir.filePath(u"notify"_s));
    FakeNotifySocket manager(socketPath);
    ASSERT_TRUE(manager.Bound());
    qputenv("NOTIFY_SOCKET", socketPath);
    qputenv("WATCHDOG_USEC", "1000000");
    const QString folder = StartClient(1, {u"--start"_s, u"wild"_s});
    qunsetenv("NOTIFY_SOCKET");
    qunsetenv("WATCHDOG_USEC");
    QList<QByteArray> notices;
    const auto told = [&](const QByteArray& part) {
        return std::any_of(notices.begin(), notices.end(),
                           [&](const QByteArray& notice) { return notice.contains(part); });
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            notices += manager.Take();
            const QByteArray playing = u"WATCHDOG=1\nSTATUS=已登录，刷野，战斗 "_s.toUtf8();
            return told("READY=1\n") &&
                   std::any_of(notices.begin(), notices.end(), [&](const QByteArray& notice) {
                       return notice.startsWith(playing) && !notice.endsWith(u" 0 场"_s.toUtf8());
                   });
        },
        120000))
        << notices.join("|").toStdString();
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                            [](const QByteArray& notice) { return notice.contains("READY=1"); }),
              1);
    EXPECT_EQ(Ctl({u"quit"_s, folder}).code, 0);
    ASSERT_TRUE(clients.front()->waitForFinished(30000));
    notices += manager.Take();
    EXPECT_TRUE(told("STOPPING=1")) << notices.join("|").toStdString();
}

} // namespace
