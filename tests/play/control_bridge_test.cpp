// The control channel's bridge without a window: what a status says, and the one starter behind
// start and stop — one start at a time, none beside a running loop, the same loop asked again.

#include "play/control_bridge.h"
#include "play/controlled_client.h"
#include "play/loop_starter.h"
#include "play/push_controller.h"
#include "tests/play/fake_loops.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the client behind the bridge with fixed answers, but holds a real LoopStarter over
// fake loops, so the refusals tested below come from the play code and not from this class.
class FakeClient : public play::ControlledClient {
public:
    play::ClientPhase CurrentPhase() const override { return phase; }
    RunContext& Context() override { return ctx; }
    StatusLog& Log() override { return log; }
    play::LoopStarter& Starter() override { return starter; }
    std::optional<stats::StatsSummary> SessionSummary() const override { return std::nullopt; }
    std::optional<stats::StatsSummary> StatisticsFigures() const override { return std::nullopt; }
    QJsonValue PlanStatus() const override { return QJsonValue::Null; }
    bool StartPlan(QString* reason) override {
        *reason = u"计划里没有任务"_s;
        return false;
    }
    void StopPlan() override {}
    bool StopCreditFarming() override { return false; }
    qint64 PushFailures() const override { return 0; }
    // With push left null there is no news; a test that wants some points push at its own
    // controller.
    std::optional<control::StatusNews> LastNews() const override {
        return push ? push->LastNews() : std::nullopt;
    }
    QJsonObject AnswerSignIn(const control::Request&) override {
        return control::ErrorAnswer(u"not waiting for a sign-in"_s);
    }
    bool ShowItself() override { return false; }
    void EndAsAsked() override { ++endsAsked; }

    play::ClientPhase phase = play::ClientPhase::LoggedIn;
    RunContext ctx;
    StatusLog log;
    // Members are built in the order declared: loops takes ctx, and starter takes the views, ctx,
    // log and pointers into loops, so all of these must stand above it.
    FakeLoops loops{ctx};
    play::LoopStarter starter{loops.views, ctx, log, loops.Loops()};
    int endsAsked = 0;
    play::PushController* push = nullptr;
};

// An empty temple names no temple method; "2" asks for method 2.
control::Request Start(const QString& temple = {}) {
    control::Request request{control::RequestKind::Start, {}, {}, {}, {}};
    request.temple = temple;
    return request;
}

// An empty string means the answer's ok was true. A missing ok reads as false, so the error text
// is returned.
QString Error(const QJsonObject& answer) {
    return answer.value("ok"_L1).toBool() ? QString() : answer.value("error"_L1).toString();
}

class BridgeWithoutWindows : public testing::Test {
protected:
    // StartOrStop is a toggle, so it is called only on a running loop; on an idle one it would
    // begin a run. The wait lets events through until the stopped run has ended, before the client
    // that its runner works with is destroyed.
    void TearDown() override {
        if (client.loops.fast.State().IsRunning())
            client.loops.fast.StartOrStop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.loops.fast.State().IsIdle(); }, 10000));
    }

    FakeClient client;
    QTemporaryDir folder;
    // Declared after client and folder, so it is destroyed before the client it refers to.
    play::ControlBridge bridge{client, folder.path()};
};

TEST_F(BridgeWithoutWindows, AStatusSaysThePhaseAndThatNothingRuns) {
    const control::Status status = bridge.CurrentStatus();
    EXPECT_EQ(status.phase, u"logged-in"_s);
    EXPECT_EQ(status.loop, u"none"_s);
    EXPECT_TRUE(status.plan.isNull());
    client.phase = play::ClientPhase::WaitingForGame;
    EXPECT_EQ(bridge.CurrentStatus().phase, u"waiting-for-game"_s);
    EXPECT_EQ(Error(bridge.Answer(Start())), u"not logged in (waiting-for-game)"_s);
}

// Without any push channel set up the news is still kept, and told masked.
TEST_F(BridgeWithoutWindows, AStatusTellsTheLastNewsWithoutAPushChannel) {
    EXPECT_TRUE(bridge.Answer({}).value("last_news"_L1).isNull());
    QTemporaryDir pushFolder;
    play::PushController push(pushFolder.path(), client.ctx, client.log);
    ASSERT_TRUE(push.Settings().channels.empty());
    client.push = &push;
    push.LoggedIn(u"小勇士（100001）"_s, {});
    // Two pieces of news are told in a row and only the later one is kept, so the level-up must
    // come back, with the logged-in account put in front of its text.
    client.ctx.news.load()->Tell(
        {u"loop-stopped"_s, u"error"_s, u"领奖失败 http://game.example/award.php?sid=ab12"_s});
    client.ctx.news.load()->Tell({u"level-up"_s, {}, u"第一只宠物火球龙升到了 24 级"_s});
    const QJsonObject news = bridge.Answer({}).value("last_news"_L1).toObject();
    EXPECT_EQ(news.value("event"_L1).toString(), u"level-up"_s);
    EXPECT_EQ(news.value("text"_L1).toString(),
              u"账号 小勇士（100001）：第一只宠物火球龙升到了 24 级"_s);
    EXPECT_TRUE(news.value("time"_L1).isString());

    client.ctx.news.load()->Tell(
        {u"loop-stopped"_s, u"error"_s, u"领奖失败 http://game.example/award.php?sid=ab12"_s});
    // The status itself holds the full text; the masking shows only in the JSON answer, where
    // everything after the address's question mark becomes ***.
    EXPECT_EQ(bridge.CurrentStatus().lastNews->text,
              u"账号 小勇士（100001）：领奖失败 http://game.example/award.php?sid=ab12"_s);
    EXPECT_EQ(bridge.Answer({}).value("last_news"_L1).toObject().value("text"_L1).toString(),
              u"账号 小勇士（100001）：领奖失败 http://game.example/award.php?***"_s);
    // The controller is local to this test and goes before the client does, so the pointer must
    // not outlive it.
    client.push = nullptr;
}

TEST_F(BridgeWithoutWindows, ASecondStartWhileTheFirstIsPreparedIsRefusedUntilItIsStopped) {
    // The lists never come: the temple start waits.
    client.loops.views.whenOpened = [this] { client.loops.views.open.clear(); };
    // The hook runs after OpenLoop has inserted the kind and empties the set again, so LoopOpen
    // stays false and the start remains in preparation.
    EXPECT_EQ(Error(bridge.Answer(Start(u"2"_s))), QString());
    EXPECT_TRUE(client.starter.Preparing());
    EXPECT_EQ(Error(bridge.Answer(Start())), u"another start is under way (temple)"_s);
    EXPECT_EQ(Error(bridge.Answer(Start(u"1"_s))), u"another start is under way (temple)"_s);
    // One entry only: the two refused starts opened no view.
    EXPECT_EQ(client.loops.views.opened, std::vector<plan::TaskKind>{plan::TaskKind::Temple});
    // stop drops the start that the channel asked for.
    EXPECT_EQ(Error(bridge.Answer({control::RequestKind::Stop, {}, {}, {}, {}})), QString());
    EXPECT_FALSE(client.starter.Preparing());
    EXPECT_EQ(client.loops.wild.starts + client.loops.fast.starts + client.loops.credit.starts, 0);
}

TEST_F(BridgeWithoutWindows, AStartBesideARunningLoopIsRefusedAndTheSameLoopIsNoNewStart) {
    client.loops.fastModel.ChooseMethod(2);
    client.loops.fast.StartOrStop();
    // The loop's name carries the method chosen in the model, here 2.
    EXPECT_EQ(bridge.CurrentStatus().loop, u"temple-2"_s);
    EXPECT_EQ(Error(bridge.Answer(Start())), u"another loop runs (temple-2)"_s);
    EXPECT_EQ(Error(bridge.Answer(Start(u"0"_s))), u"another loop runs (temple-2)"_s);
    // Method 2 is what runs already, so the request succeeds without a click: starts stays 1 and
    // nothing is left in preparation.
    EXPECT_EQ(Error(bridge.Answer(Start(u"2"_s))), QString());
    EXPECT_FALSE(client.starter.Preparing());
    EXPECT_EQ(client.loops.fast.starts, 1);
}

TEST_F(BridgeWithoutWindows, ShowAndQuitAreTheClients) {
    EXPECT_EQ(Error(bridge.Answer({control::RequestKind::Show, {}, {}, {}, {}})),
              u"no window to show"_s);
    EXPECT_EQ(Error(bridge.Answer({control::RequestKind::Quit, {}, {}, {}, {}})), QString());
    EXPECT_EQ(client.endsAsked, 1);
    // The reason StartPlan fills in reaches the caller unchanged as the error.
    EXPECT_EQ(Error(bridge.Answer({control::RequestKind::PlanStart, {}, {}, {}, {}})),
              u"计划里没有任务"_s);
}

} // namespace
