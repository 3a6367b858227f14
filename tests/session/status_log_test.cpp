/*
 * Checks the status log held in memory: how its GBK text is trimmed, how an entry is laid out and
 * shown to a sink, and which activity caption is current. A log over the limit is cut to its last
 * 1000 bytes, or one fewer where that would split a two-byte character. Entries appended on
 * another thread are written through the event loop, so that test has to let events run before it
 * reads the content.
 */
#include "fake_shell.h"
#include "session/status_log.h"
#include "util/gbk.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace xy;

namespace {

struct TrimCase {
    std::string name;
    Text content;
    Text expected;
};

void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << c.name;
}

Text Repeat(std::string_view piece, int times) {
    Text text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Both bytes are 80 hex or above, so one byte alone does not tell whether it begins or ends a
// character; boundaries have to be counted from a known start.
const Text kWide = "\xC6\xDB"; // 噗 in GBK

std::vector<TrimCase> TrimCases() {
    const Text ascii1990 = Repeat("x", 1990);
    const Text line20 = Repeat("y", 20);
    // 2010 bytes, so the cut at 1010 leaves 980 x and the 20 y.
    const Text both = ascii1990 + line20;
    // The last 1000 bytes would begin at offset 1002, but the pairs start at odd offsets. The cut
    // moves to 1003 and leaves 499 pairs and the b, 999 bytes.
    const Text oddWide = "a" + Repeat(kWide, 1000) + "b"; // 2002 bytes; cut falls inside a 噗
    const Text evenWide = Repeat(kWide, 1001);            // 2002 bytes; cut on a boundary
    return {
        {"1990 plus a 20-byte line keeps the last 1000", both, both.substr(1010)},
        {"exactly 2000 stays whole", Repeat("z", 2000), Repeat("z", 2000)},
        {"2001 keeps the last 1000", Repeat("z", 2001), Repeat("z", 1000)},
        {"a cut inside a character moves to the next one", oddWide, Repeat(kWide, 499) + "b"},
        {"a cut on a boundary keeps 1000", evenWide, Repeat(kWide, 500)},
        {"short logs stay", "abc", "abc"},
        {"empty", "", ""},
    };
}

class TrimStatusLogTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimStatusLogTest, Trims) {
    const Text trimmed = TrimStatusLog(GetParam().content);
    EXPECT_EQ(trimmed, GetParam().expected);
    EXPECT_LE(trimmed.size(), kStatusLogLimit);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimStatusLogTest, testing::ValuesIn(TrimCases()));

TEST(StatusLog, WritesDotTextAndTwoLineBreaksAndShowsTheWholeLog) {
    StatusLog log;
    test::FakeLogSink sink;
    log.SetSink(&sink);
    log.AppendLog(GBK("登录成功"));
    log.AppendLog("abc");
    EXPECT_EQ(log.Content(), GBK("·登录成功\r\n\r\n·abc\r\n\r\n"));
    EXPECT_EQ(sink.shown, QStringLiteral("·登录成功\r\n\r\n·abc\r\n\r\n"));
}

TEST(StatusLog, SeparatorIsALineOf34Pu) {
    StatusLog log;
    log.AppendSeparator();
    EXPECT_EQ(log.Content(), GBK("·") + Repeat(GBK("噗"), 34) + "\r\n\r\n");
}

TEST(StatusLog, NeverHoldsMoreThan2000BytesNorStartsInsideACharacter) {
    StatusLog log;
    Text everything; // every line ever written
    for (int i = 0; i < 300; ++i) {
        // Odd and even lengths mix with two-byte text, so a cut can land on either half of a
        // character. At i = 7 the text is empty and an entry is still written.
        const Text text =
            i % 3 == 0 ? GBK("房间已满，正在重新尝试") : Text(static_cast<std::size_t>(i % 7), 'x');
        log.AppendLog(text);
        everything += GBK("·") + text + "\r\n\r\n";
        const Text content = log.Content();
        ASSERT_LE(content.size(), kStatusLogLimit);
        ASSERT_EQ(everything.compare(everything.size() - content.size(), content.size(), content),
                  0);
        // The log must begin where a character of everything ever written begins.
        std::size_t boundary = 0;
        // A byte of 80 hex or above leads a two-byte character. Stepping from the start overshoots
        // by one if the log begins on a second half.
        while (boundary < everything.size() - content.size())
            boundary += static_cast<unsigned char>(everything[boundary]) >= 0x80 ? 2 : 1;
        ASSERT_EQ(boundary, everything.size() - content.size()) << i;
    }
}

TEST(StatusLog, LinesFromWorkersAreWrittenOnTheWindowThreadInOrder) {
    StatusLog log;
    test::FakeLogSink sink;
    log.SetSink(&sink);
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            log.AppendLog("w" + std::to_string(i));
    });
    worker.join();
    // The join ends the worker, but its lines may still be queued for this thread; qWaitFor runs
    // the event loop that writes them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Content().find("w49") != Text::npos; }, 5000));
    const Text content = log.Content();
    EXPECT_LT(content.find("w48\r\n"), content.find("w49\r\n"));
    EXPECT_LT(content.find("w10\r\n"), content.find("w11\r\n"));
    for (QThread* thread : sink.threads)
        EXPECT_EQ(thread, QThread::currentThread());
}

// 当前状态 is kept here, so that whoever must show it again later reads it from here.
TEST(StatusLog, TheActivityIsKeptAndEachChangeIsTold) {
    StatusLog log;
    QSignalSpy changed(&log, &StatusLog::activityChanged);
    EXPECT_EQ(log.Activity(), QStringLiteral("等待用户操作...."));
    log.ShowActivity(QStringLiteral("急速刷级中.."));
    log.ShowActivity(QStringLiteral("急速刷级中.."));
    log.ShowActivity(QStringLiteral("正在重新连接...."));
    EXPECT_EQ(log.Activity(), QStringLiteral("正在重新连接...."));
    // Three calls give two signals, because showing the same caption again is not a change.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("急速刷级中.."));
}

// What runs is kept here too: the loop started last among those still running is 当前状态, and a
// caption of the plan's gives way to it again when asked.
TEST(StatusLog, TheLoopStartedLastAmongThoseRunningIsTheActivity) {
    StatusLog log;
    log.LoopRunning(ActivityLoop::Wild, QStringLiteral("正在刷野中...."));
    log.LoopRunning(ActivityLoop::Credit, QStringLiteral("正在刷学分中...."));
    EXPECT_EQ(log.Activity(), QStringLiteral("正在刷学分中...."));
    log.ShowActivity(QStringLiteral("计划 1/2：刷野"));
    // The plan's caption replaced the text shown but not the record of running loops, so Credit
    // comes back.
    log.ShowRunningLoops();
    EXPECT_EQ(log.Activity(), QStringLiteral("正在刷学分中...."));
    log.LoopStopped(ActivityLoop::Credit);
    EXPECT_EQ(log.Activity(), QStringLiteral("正在刷野中...."));
    log.LoopRunning(ActivityLoop::Temple, QStringLiteral("急速刷级中.."));
    // Wild is still running; starting it again makes it the latest, ahead of Temple. One stop for
    // each loop then leads back to the idle caption, so Wild is not recorded twice.
    log.LoopRunning(ActivityLoop::Wild, QStringLiteral("正在刷野中...."));
    EXPECT_EQ(log.Activity(), QStringLiteral("正在刷野中...."));
    log.LoopStopped(ActivityLoop::Wild);
    log.LoopStopped(ActivityLoop::Temple);
    EXPECT_EQ(log.Activity(), QStringLiteral("等待用户操作...."));
}

} // namespace
