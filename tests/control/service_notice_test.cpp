// The word to the service manager: datagrams to its notify socket (a path or an abstract name),
// and what is told at each look by the health rule.

#include "control/service_notice.h"
#include "control/watchdog_notice.h"
#include "fake_notify_socket.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace xy::control;
using namespace Qt::StringLiterals;

namespace {

// Checks the two halves of reporting to a service manager: ServiceNotice, which takes its socket
// name and watchdog period from the environment or its caller and sends datagrams, and
// WatchdogNotice, which words the text from a status and a verdict. The sending test binds a
// FakeNotifySocket in this process and reads it without blocking once Send has returned. The
// environment test changes variables of the whole process, so its steps build on each other and it
// unsets them by the end. The table test sends nothing and compares only the text and the ready
// flag.
TEST(ServiceNotice, SendsADatagramToAPathOrAnAbstractName) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"notify"_s));
    // Abstract names are shared across the machine's network namespace, so the process id keeps
    // two test runs from colliding.
    const QByteArray abstract =
        "@xingye-test-notify-" + QByteArray::number(QCoreApplication::applicationPid());
    for (const QByteArray& name : {path, abstract}) {
        FakeNotifySocket manager(name);
        ASSERT_TRUE(manager.Bound()) << name.constData();
        const ServiceNotice notice(name, std::chrono::microseconds{0});
        ASSERT_TRUE(notice.Enabled());
        QString error;
        ASSERT_TRUE(notice.Send("READY=1\nSTATUS=已登录", &error)) << error.toStdString();
        // Both assignments must arrive together as exactly one datagram.
        EXPECT_EQ(manager.Take(), QList<QByteArray>{QByteArray("READY=1\nSTATUS=已登录")});
    }
}

TEST(ServiceNotice, IsOffWithoutAManagerAndFailsWithoutCrashing) {
    const ServiceNotice none;
    EXPECT_FALSE(none.Enabled());
    EXPECT_FALSE(none.Send("READY=1"));
    QString error;
    // This name starts with neither a slash nor an @, so it is no usable address; the failure also
    // has to fill in the error text.
    EXPECT_FALSE(ServiceNotice("relative/name", {}).Send("READY=1", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ServiceNotice("/nonexistent/notify", {}).Send("READY=1"));
    // These 201 bytes are more than sun_path can hold, 108 on Linux, so the name must be refused.
    EXPECT_FALSE(ServiceNotice("/" + QByteArray(200, 'x'), {}).Send("READY=1"));
}

TEST(ServiceNotice, TakesTheWatchdogPeriodMeantForThisProcess) {
    qputenv("NOTIFY_SOCKET", "@somewhere");
    qputenv("WATCHDOG_USEC", "180000000");
    // With no process id given, the period applies to whoever reads it: 180000000 microseconds, or
    // three minutes.
    qunsetenv("WATCHDOG_PID");
    EXPECT_EQ(ServiceNotice::FromEnvironment().Watchdog().count(), 180'000'000);
    qputenv("WATCHDOG_PID", QByteArray::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(ServiceNotice::FromEnvironment().Watchdog().count(), 180'000'000);
    // Process 1 is not this one, so the period is meant for another process and reads as zero.
    qputenv("WATCHDOG_PID", "1");
    EXPECT_EQ(ServiceNotice::FromEnvironment().Watchdog().count(), 0);
    qputenv("WATCHDOG_USEC", "soon");
    // The foreign id has to go first, or the zero below could come from it instead of from the
    // unreadable number.
    qunsetenv("WATCHDOG_PID");
    EXPECT_EQ(ServiceNotice::FromEnvironment().Watchdog().count(), 0);
    // A bad watchdog period turns off only the period; notices can still be sent.
    EXPECT_TRUE(ServiceNotice::FromEnvironment().Enabled());
    qunsetenv("NOTIFY_SOCKET");
    qunsetenv("WATCHDOG_USEC");
    EXPECT_FALSE(ServiceNotice::FromEnvironment().Enabled());
}

struct NoticeCase {
    const char* name;
    const char* phase;
    const char* loop;
    // The verdict is given by the row instead of being judged from the status, so wording is
    // tested apart from the health rule.
    Health health;
    bool readyBefore;
    const char* notice;
};

class WatchdogNotices : public testing::TestWithParam<NoticeCase> {};

TEST_P(WatchdogNotices, TellReadinessLifeAndStatus) {
    const NoticeCase& c = GetParam();
    Status status;
    status.phase = QString::fromLatin1(c.phase);
    status.loop = QString::fromLatin1(c.loop);
    status.battles = 41;
    // The quiet time of 425 seconds shows only in the stalled row, as 7 minutes 5 seconds; the
    // healthy rows leave it out.
    HealthVerdict verdict{c.health, {}, 425, 360};
    bool ready = c.readyBefore;
    EXPECT_EQ(QString::fromUtf8(WatchdogNotice(status, verdict, ready)),
              QString::fromUtf8(c.notice));
    // The flag is set when READY=1 is told and then stays set, so readiness is not told twice.
    EXPECT_EQ(ready, c.readyBefore || QByteArray(c.notice).startsWith("READY=1"));
}

// The stalled row has no WATCHDOG=1, since under systemd a missing keep-alive is what lets the
// watchdog run out. Waiting for the game or for a sign-in counts as ready, while signing in does
// not. In the last row the line end inside the phase becomes a space, because a raw one would
// start a new assignment in the datagram.
INSTANTIATE_TEST_SUITE_P(
    Table, WatchdogNotices,
    testing::Values(NoticeCase{"signing_in", "signing-in", "none", Health::Healthy, false,
                               "WATCHDOG=1\nSTATUS=登录中，—，战斗 41 场"},
                    NoticeCase{"first_logged_in", "logged-in", "none", Health::Healthy, false,
                               "READY=1\nWATCHDOG=1\nSTATUS=已登录，—，战斗 41 场"},
                    NoticeCase{"playing", "logged-in", "wild", Health::Healthy, true,
                               "WATCHDOG=1\nSTATUS=已登录，刷野，战斗 41 场"},
                    NoticeCase{"stalled", "logged-in", "wild", Health::Stalled, true,
                               "STATUS=停滞：刷野已 7 分 5 秒没有进展，战斗 41 场"},
                    NoticeCase{"waits_for_the_game_at_start", "waiting-for-game", "none",
                               Health::Healthy, false,
                               "READY=1\nWATCHDOG=1\nSTATUS=等待游戏开放，—，战斗 41 场"},
                    NoticeCase{"waits_for_a_sign_in_file", "sign-in-needed", "none",
                               Health::Healthy, false,
                               "READY=1\nWATCHDOG=1\nSTATUS=需要登录，—，战斗 41 场"},
                    NoticeCase{"phase_with_a_line_end", "x\nWATCHDOG=1", "none", Health::Healthy,
                               true, "WATCHDOG=1\nSTATUS=x WATCHDOG=1，—，战斗 41 场"}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });

} // namespace
