// What a player at a terminal reads of a real client's windows on the simulator, through
// xingye-ctl as they would run it: the status log followed from before the client's first start,
// the pet bag, the statistics window's figures, and the log still there once the client has ended.

#include "control/bag_answer.h"
#include "control/control_client.h"
#include "sim/simulator.h"
#include "tests/support/live_programs.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

using CtlResult = test::ProgramResult;

CtlResult Ctl(const QStringList& args) {
    return test::RunProgram(QStringLiteral(XY_CTL_PROGRAM), args);
}

QJsonObject Answer(const QString& folder, control::RequestKind kind) {
    const control::Reply reply = control::Ask(folder, {kind, {}, {}});
    return reply.outcome == control::Reply::Outcome::Answered ? reply.answer : QJsonObject();
}

control::Status StatusOf(const QString& folder) {
    return control::StatusFromAnswer(Answer(folder, control::RequestKind::Status));
}

class CtlViewsLive : public testing::Test {
protected:
    void SetUp() override {
        config = dir.filePath(u"config.ini"_s);
        QString error;
        simulator = test::StartPlayingSimulator(1, config, &error);
        ASSERT_TRUE(simulator) << error.toStdString();
    }

    void TearDown() override {
        for (QProcess* process : {&client, &follow}) {
            if (HasFailure())
                std::fprintf(stderr, "%s\n",
                             process->readAllStandardError().right(4000).constData());
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void StartClient(const QString& folder) {
        client.setStandardOutputFile(QProcess::nullDevice());
        client.setProcessEnvironment(test::ClientEnvironment());
        client.start(QStringLiteral(XY_CLIENT_PROGRAM),
                     {u"--workdir"_s, folder, u"--config"_s, config});
    }

    // What the following xingye-ctl has printed so far.
    QString Followed() {
        followed += QString::fromUtf8(follow.readAllStandardOutput());
        return followed;
    }

    QTemporaryDir dir;
    QString config;
    std::unique_ptr<sim::Simulator> simulator;
    QProcess client;
    QProcess follow;
    QString followed;
};

TEST_F(CtlViewsLive, LogBagAndStatsShowWhatTheWindowsShow) {
    // A new player's folder, not made yet; the log is followed from before the client starts.
    const QString folder = dir.filePath(u"account-1"_s);
    follow.start(QStringLiteral(XY_CTL_PROGRAM), {u"log"_s, u"--follow"_s, folder});
    ASSERT_TRUE(follow.waitForStarted(10000));
    StartClient(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatusOf(folder).phase == u"logged-in"_s; }, 90000))
        << StatusOf(folder).lastLog.toStdString();

    // Before the game has listed the bag, that is said.
    if (control::BagFromAnswer(Answer(folder, control::RequestKind::Bag)).isEmpty()) {
        const CtlResult early = Ctl({u"bag"_s, folder});
        EXPECT_EQ(early.code, 0) << early.err.toStdString();
        EXPECT_EQ(early.out, u"宠物背包还没有列出（打开宠物窗口或开始挂机后就有）\n"_s);
    }
    ASSERT_EQ(Ctl({u"start"_s, folder, u"--monster"_s, u"1"_s}).code, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatusOf(folder).battles >= 1; }, 120000))
        << StatusOf(folder).lastLog.toStdString();
    ASSERT_EQ(Ctl({u"stop"_s, folder}).code, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatusOf(folder).loop == u"none"_s; }, 60000));

    // The bag as the game listed it after the battles.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !control::BagFromAnswer(Answer(folder, control::RequestKind::Bag)).isEmpty();
        },
        60000));
    const CtlResult bag = Ctl({u"bag"_s, folder});
    ASSERT_EQ(bag.code, 0) << bag.err.toStdString();
    const QStringList bagRows = bag.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(bagRows.size(), 7) << bag.out.toStdString();
    EXPECT_EQ(bagRows[0].split(u' ', Qt::SkipEmptyParts),
              (QStringList{u"位置"_s, u"名字"_s, u"等级"_s, u"升级还需经验"_s}));
    const QStringList first = bagRows[1].split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(first.size(), 4) << bagRows[1].toStdString();
    EXPECT_EQ(first[0], u"1"_s);
    EXPECT_NE(first[1], u"-"_s);
    EXPECT_EQ(first[2], QString::number(StatusOf(folder).level.value_or(-1)));
    const CtlResult bagJson = Ctl({u"bag"_s, u"--json"_s, folder});
    ASSERT_EQ(bagJson.code, 0);
    const QJsonObject bagObject = QJsonDocument::fromJson(bagJson.out.toUtf8()).object();
    EXPECT_EQ(bagObject.value("pets"_L1).toArray().size(), 6) << bagJson.out.toStdString();

    // The window's figures: the battles the status counts, in the window's rows and words.
    const qint64 battles = StatusOf(folder).battles;
    const CtlResult stats = Ctl({u"stats"_s, folder});
    ASSERT_EQ(stats.code, 0) << stats.err.toStdString();
    EXPECT_TRUE(stats.out.startsWith(u"项目"_s)) << stats.out.toStdString();
    EXPECT_TRUE(stats.out.contains(u"战斗次数        %1\n"_s.arg(battles)))
        << stats.out.toStdString();
    EXPECT_TRUE(stats.out.contains(u" 小时 "_s)) << stats.out.toStdString();
    const CtlResult today = Ctl({u"stats"_s, u"--today"_s, u"--json"_s, folder});
    ASSERT_EQ(today.code, 0) << today.err.toStdString();
    const QJsonObject todayObject = QJsonDocument::fromJson(today.out.toUtf8()).object();
    EXPECT_EQ(todayObject.value("period"_L1).toString(), u"today"_s);
    EXPECT_GE(todayObject.value("battles"_L1).toInteger(), battles);

    // What the client last said is in the followed log, and in the last lines.
    const QString last = StatusOf(folder).lastLog;
    ASSERT_FALSE(last.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Followed().contains(last); }, 5000))
        << Followed().right(2000).toStdString();
    const CtlResult tail = Ctl({u"log"_s, u"-n"_s, u"3"_s, folder});
    ASSERT_EQ(tail.code, 0) << tail.err.toStdString();
    EXPECT_EQ(tail.out.count(u'\n'), 3) << tail.out.toStdString();
    EXPECT_TRUE(tail.out.contains(last)) << tail.out.toStdString();

    // Once the client has ended its log can still be read; its windows can no longer be asked.
    ASSERT_EQ(Ctl({u"quit"_s, folder}).code, 0);
    ASSERT_TRUE(client.waitForFinished(30000));
    const CtlResult after = Ctl({u"log"_s, u"--json"_s, u"-n"_s, u"1"_s, folder});
    EXPECT_EQ(after.code, 0) << after.err.toStdString();
    const QJsonObject lastLine = QJsonDocument::fromJson(after.out.toUtf8()).object();
    EXPECT_TRUE(lastLine.value("time"_L1).isString()) << after.out.toStdString();
    EXPECT_FALSE(lastLine.value("text"_L1).toString().isEmpty());
    const CtlResult gone = Ctl({u"bag"_s, folder});
    EXPECT_EQ(gone.code, 1);
    EXPECT_TRUE(gone.err.contains(u"中没有正在运行的客户端"_s)) << gone.err.toStdString();
}

} // namespace
