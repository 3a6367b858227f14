// Unattended play without a window: a loop's own stop told to the push messages and, when the
// options want it, for the notification area; the options saved and applied.

#include "play/unattended_play_controller.h"
#include "tests/play/fake_loops.h"
#include "tests/support/news_recorder.h"
#include "util/delay.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

class UnattendedWithoutWindows : public testing::Test {
protected:
    void SetUp() override { ctx.news.store(&news); }
    // The context holds a bare pointer to the recorder, which is declared last and so destroyed
    // first; clearing it keeps the context from pointing at a dead object.
    void TearDown() override { ctx.news.store(nullptr); }
    // Opening for writing empties the file, so the second case replaces the options of the first.
    // The file is closed on return, which hands over the text before a controller is made to read
    // it.
    void WriteOptions(const QByteArray& text) {
        QFile file(folder.filePath(u"options.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir folder;
    RunContext ctx;
    StatusLog log;
    NewsRecorder news;
};

TEST_F(UnattendedWithoutWindows, AStopConditionIsToldAndSaidForTheNotificationAreaWhenWanted) {
    struct Case {
        const char* options;
        QStringList bubbles;
    };
    // Both loops stop after one battle. The second case turns off only the line for the
    // notification area; the news is expected in both.
    const Case cases[] = {
        {"[stop]\nbattles = 1\n", {u"已完成 1 次，停止"_s}},
        {"[stop]\nbattles = 1\n[notify]\nenabled = false\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        WriteOptions(c.options);
        FakeLoop loop(ctx);
        play::UnattendedPlayController play(folder.path(), ctx, log);
        play.AddLoop(loop.Runner());
        QStringList bubbles;
        QObject::connect(&play, &play::UnattendedPlayController::stoppedByItself,
                         [&bubbles](const QString& why) { bubbles << why; });
        // The recorder lives through both cases, so the count is taken relative to what it held
        // before this run.
        const std::size_t toldBefore = news.Told().size();
        loop.StartOrStop();
        // The test clicks only once: the loop must reach idle through its stop condition, not
        // through a second click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loop.State().IsIdle(); }, 10000));
        EXPECT_EQ(bubbles, c.bubbles);
        const std::vector<PlayerNews> told = news.Told();
        ASSERT_EQ(told.size(), toldBefore + 1);
        EXPECT_EQ(told.back().event, u"loop-stopped"_s);
        EXPECT_EQ(told.back().reason, u"stop-condition"_s);
        EXPECT_EQ(told.back().text, u"已完成 1 次，停止"_s);
    }
}

TEST_F(UnattendedWithoutWindows, SavedOptionsAreWrittenAndApplied) {
    play::UnattendedPlayController play(folder.path(), ctx, log);
    QSignalSpy applied(&play, &play::UnattendedPlayController::optionsApplied);
    PlayOptions options = play.Options();
    options.stop.runs = 7;
    options.reconnect.enabled = true;
    QString failure;
    ASSERT_TRUE(play.Save(options, std::nullopt, &failure)) << failure.toStdString();
    EXPECT_EQ(play.Options().stop.runs, 7);
    EXPECT_TRUE(play.Options().reconnect.enabled);
    EXPECT_EQ(applied.count(), 1);
    QFile file(folder.filePath(u"options.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // stop.runs is kept under the key battles, the same one the cases above write by hand.
    EXPECT_TRUE(file.readAll().contains("battles = 7"));
}

} // namespace
