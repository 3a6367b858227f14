// Watching a client over its control channel: the status comes at once and again when it
// changes, figures that drift with the clock alone are no change, a beat while nothing changes;
// a watcher that stops reading is cut off without the client holding its lines without bound,
// one that only listens is never cut off for its silence, and a client from before "watch" is
// told as such so that it can be asked instead.

#include "control/control_client.h"
#include "control/control_server.h"
#include "control/status_watch.h"
#include "control/status_watcher.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace xy::control;
using namespace Qt::StringLiterals;

namespace {

QJsonObject Playing(qint64 battles, double expPerHour = 5400, QString lastLog = {}) {
    Status status;
    status.phase = u"logged-in"_s;
    status.loop = u"wild"_s;
    status.battles = battles;
    status.expPerHour = expPerHour;
    status.lastLog = std::move(lastLog);
    return StatusAnswer(status);
}

struct WatchCase {
    const char* name;
    QJsonObject next;
    qint64 afterMs;
    bool sent;
};

class StatusWatchCases : public testing::TestWithParam<WatchCase> {};

TEST_P(StatusWatchCases, SendsAChangeOrABeatAndNothingElse) {
    const WatchCase& c = GetParam();
    StatusWatch watch(5000);
    ASSERT_TRUE(watch.Next(Playing(3), 1000)); // the first line always goes
    const std::optional<QJsonObject> line = watch.Next(c.next, 1000 + c.afterMs);
    EXPECT_EQ(line.has_value(), c.sent);
    if (line) {
        EXPECT_EQ(*line, c.next); // sent whole, drifting figures included
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StatusWatchCases,
    testing::Values(WatchCase{"Unchanged", Playing(3), 500, false},
                    WatchCase{"ABattleMore", Playing(4), 500, true},
                    WatchCase{"ANewLogLine", Playing(3, 5400, u"战斗结束"_s), 500, true},
                    WatchCase{"OnlyTheRateDrifted", Playing(3, 5412.5), 500, false},
                    WatchCase{"UnchangedAtTheBeat", Playing(3), 5000, true},
                    WatchCase{"DriftedAtTheBeat", Playing(3, 5412.5), 5000, true}),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

class StatusWatchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        server = std::make_unique<ControlServer>(folder.path(), [this](const Request& request) {
            return request.kind == RequestKind::Status ? status : ErrorAnswer(u"not here"_s);
        });
        ASSERT_TRUE(server->Listen());
    }

    // The battles of every status line the watcher reported, in order.
    static QList<qint64> Battles(const QSignalSpy& replies) {
        QList<qint64> battles;
        for (const QList<QVariant>& signal : replies) {
            const auto reply = signal.first().value<Reply>();
            battles.append(reply.outcome == Reply::Outcome::Answered
                               ? reply.answer.value("battles"_L1).toInteger()
                               : -1);
        }
        return battles;
    }

    QTemporaryDir folder;
    QJsonObject status = Playing(3);
    std::unique_ptr<ControlServer> server;
};

TEST_F(StatusWatchTest, AWatcherGetsTheStatusAtOnceAndEachChangeAsItIsTold) {
    // No check of its own comes in between: each line below is the one the change made.
    server->SetWatchTimes(60'000, 60'000);
    StatusWatcher watcher(folder.path());
    QSignalSpy replies(&watcher, &StatusWatcher::replied);
    watcher.Start(5000, 60'000);
    ASSERT_TRUE(replies.wait(5000));
    EXPECT_EQ(Battles(replies), QList<qint64>{3});

    status = Playing(4);
    server->StatusChanged();
    ASSERT_TRUE(replies.wait(5000));
    // Told again without a change: nothing is sent.
    server->StatusChanged();
    status = Playing(5);
    server->StatusChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() >= 3; }, 5000));
    EXPECT_EQ(Battles(replies), (QList<qint64>{3, 4, 5}));
    EXPECT_TRUE(watcher.Active());
    EXPECT_EQ(server->PeerCount(), 1);
}

TEST_F(StatusWatchTest, AChangeIsFoundByTheClientsOwnCheck) {
    server->SetWatchTimes(10, 60'000);
    StatusWatcher watcher(folder.path());
    QSignalSpy replies(&watcher, &StatusWatcher::replied);
    watcher.Start(5000, 60'000);
    ASSERT_TRUE(replies.wait(5000));
    status = Playing(4);
    ASSERT_TRUE(replies.wait(5000));
    EXPECT_EQ(Battles(replies), (QList<qint64>{3, 4}));
}

TEST_F(StatusWatchTest, BeatsComeWhileNothingChangesAndASilentWatcherIsNeverCutOff) {
    // A short beat and a short allowance for silence: the unchanged status again and again,
    // though the watcher says nothing after its one line.
    QSignalSpy dropped(server.get(), &ControlServer::peerDropped);
    server->SetIdleMs(30);
    server->SetWatchTimes(10, 20);
    StatusWatcher watcher(folder.path());
    QSignalSpy replies(&watcher, &StatusWatcher::replied);
    watcher.Start(5000, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() >= 8; }, 5000));
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_EQ(Battles(replies), QList<qint64>(replies.size(), 3));
    EXPECT_TRUE(watcher.Active());
    EXPECT_EQ(server->PeerCount(), 1);
}

TEST_F(StatusWatchTest, AWatcherThatStopsReadingIsCutOffAndTheOthersStillGetTheirLines) {
    // A change at every check, each line 4 KiB long.
    int change = 0;
    server = std::make_unique<ControlServer>(folder.path(), [&](const Request&) {
        return Playing(++change, 5400, QString(4096, u'x'));
    });
    ASSERT_TRUE(server->Listen());
    server->SetWatchTimes(1, 60'000);
    QSignalSpy dropped(server.get(), &ControlServer::peerDropped);

    // A watcher that asks and then never reads a byte.
    const int stalled = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stalled, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(server->Name());
    ASSERT_LT(path.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const char watch[] = "{\"request\":\"watch\"}\n";
    ASSERT_EQ(::write(stalled, watch, sizeof(watch) - 1), static_cast<ssize_t>(sizeof(watch) - 1));

    StatusWatcher reading(folder.path());
    QSignalSpy replies(&reading, &StatusWatcher::replied);
    reading.Start(5000);

    // What the socket holds, then the server's own bound: the stalled one is let go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dropped.isEmpty(); }, 20000));
    EXPECT_EQ(dropped.first().first().toString(), u"not reading"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->PeerCount() == 1; }, 5000));
    const qsizetype before = replies.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() > before; }, 5000));
    EXPECT_TRUE(reading.Active());
    ::close(stalled);
}

TEST_F(StatusWatchTest, AClientFromBeforeWatchIsToldSoAndIsStillAsked) {
    server->SetWatchRefused(true);
    StatusWatcher watcher(folder.path());
    QSignalSpy refused(&watcher, &StatusWatcher::refused);
    QSignalSpy replies(&watcher, &StatusWatcher::replied);
    watcher.Start(5000);
    ASSERT_TRUE(refused.wait(5000));
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_FALSE(watcher.Active());
    ControlAsker asker(folder.path());
    QSignalSpy asked(&asker, &ControlAsker::replied);
    asker.Ask(Request{});
    ASSERT_TRUE(asked.wait(5000));
    EXPECT_EQ(Battles(asked), QList<qint64>{3});
}

TEST_F(StatusWatchTest, AWatchEndsWithTheClientAndLeavesNoTimerRunning) {
    server->SetWatchTimes(10, 60'000);
    auto watcher = std::make_unique<StatusWatcher>(folder.path());
    QSignalSpy replies(watcher.get(), &StatusWatcher::replied);
    watcher->Start(5000);
    ASSERT_TRUE(replies.wait(5000));
    watcher.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->PeerCount() == 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QTimer*> timers = server->findChildren<QTimer*>();
            return std::none_of(timers.begin(), timers.end(),
                                [](const QTimer* timer) { return timer->isActive(); });
        },
        5000));

    // The client goes: the watch ends, and the next start finds nobody there.
    StatusWatcher again(folder.path());
    QSignalSpy told(&again, &StatusWatcher::replied);
    again.Start(5000);
    ASSERT_TRUE(told.wait(5000));
    server.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.Active(); }, 5000));
    again.Start(5000);
    ASSERT_TRUE(told.wait(5000));
    EXPECT_EQ(told.last().first().value<Reply>().outcome, Reply::Outcome::NoClient);
}

TEST_F(StatusWatchTest, AWatcherLateWithItsLineIsToldAsNotAnsweringAndStillWatched) {
    server->SetWatchTimes(60'000, 60'000);
    StatusWatcher watcher(folder.path());
    QSignalSpy replies(&watcher, &StatusWatcher::replied);
    watcher.Start(50, 50); // a line is due every 100 ms; none comes
    ASSERT_TRUE(replies.wait(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() >= 2; }, 5000));
    EXPECT_EQ(replies.at(1).first().value<Reply>().outcome, Reply::Outcome::Failed);
    EXPECT_TRUE(watcher.Active());
    status = Playing(9);
    server->StatusChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Battles(replies).contains(9); }, 5000));
}

} // namespace
