// The one starter of a loop without a click, without a window: one start at a time and never
// beside a running loop, a loop that still finishes its last run let finish first, and the choice
// made in the loop's model before its start click.

#include "play/loop_starter.h"
#include "tests/auto/battle_fixture.h"
#include "tests/play/fake_loops.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

using plan::TaskKind;
using play::StartFor;

class StarterOnSimulator : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        StartLoggedIn();
        starter = std::make_unique<play::LoopStarter>(views, ctx, log, loops.Loops());
    }
    void TearDown() override {
        starter.reset();
        for (FakeLoop* loop : {&wild, &fast, &credit})
            if (loop->State().IsRunning())
                loop->StartOrStop();
        WaitFor([&] { return AllIdle(); }, 30000);
        BattleOnSimulator::TearDown();
    }

    bool AllIdle() const { return loops.AllIdle(); }
    static plan::PlanTask Task(TaskKind kind) {
        plan::PlanTask task;
        task.kind = kind;
        task.project = 2;
        task.method = 2;
        return task;
    }
    bool Logged(const QString& line) const {
        return log.Content().find(GbkFromQString(line)) != std::string::npos;
    }

    FakeLoops loops{ctx};
    FakeViews& views = loops.views;
    FakeLoop& wild = loops.wild;
    FakeLoop& fast = loops.fast;
    FakeLoop& credit = loops.credit;
    std::unique_ptr<play::LoopStarter> starter;
};

TEST_F(StarterOnSimulator, ACreditTaskIsChosenInTheModelAndStartedByTheLoopsClick) {
    QSignalSpy started(starter.get(), &play::LoopStarter::started);
    starter->Begin(Task(TaskKind::Credit), {}, StartFor::Channel);
    ASSERT_TRUE(WaitFor([&] { return started.count() == 1; }, 5000));
    EXPECT_EQ(views.opened, std::vector<TaskKind>{TaskKind::Credit});
    EXPECT_EQ(loops.creditModel.Project(), 2);
    EXPECT_EQ(credit.starts, 1);
    EXPECT_TRUE(credit.State().IsRunning());
    EXPECT_EQ(started.at(0).at(1).value<StartFor>(), StartFor::Channel);
}

// Two starts asked for one after the other (either order, from any two requesters) while the first
// still waits for its lists: the second is refused and says so, and only the first loop plays.
TEST_F(StarterOnSimulator, AStartWhileAnotherIsBeingPreparedIsRefused) {
    struct Case {
        TaskKind first, second;
        StartFor firstBy, secondBy;
    };
    const Case cases[] = {
        {TaskKind::Temple, TaskKind::Wild, StartFor::Channel, StartFor::CommandLine},
        {TaskKind::Wild, TaskKind::Temple, StartFor::CommandLine, StartFor::Channel},
        {TaskKind::Credit, TaskKind::Wild, StartFor::Plan, StartFor::Channel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plan::KindKey(c.first).toStdString() + " then " +
                     plan::KindKey(c.second).toStdString());
        views.open.clear();
        views.opened.clear();
        // The lists never come: the first start waits for its window.
        views.whenOpened = [this] { views.open.clear(); };
        QSignalSpy failed(starter.get(), &play::LoopStarter::failed);
        starter->Begin(Task(c.first), {}, c.firstBy);
        ASSERT_TRUE(starter->PreparingFor(c.firstBy));
        EXPECT_EQ(starter->Refusal(c.second), u"另一个挂机正在开始"_s);
        starter->Begin(Task(c.second), {}, c.secondBy);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), u"另一个挂机正在开始"_s);
        EXPECT_EQ(failed.at(0).at(1).value<StartFor>(), c.secondBy);
        EXPECT_TRUE(Logged(
            (c.second == TaskKind::Wild ? u"自动开始刷野失败："_s : u"自动开始挂机失败："_s) +
            u"另一个挂机正在开始"_s));
        EXPECT_TRUE(starter->PreparingFor(c.firstBy));
        EXPECT_EQ(starter->PreparedKind(), c.first);
        EXPECT_EQ(views.opened, std::vector<TaskKind>{c.first});
        starter->Cancel(c.secondBy); // not its start: nothing changes
        EXPECT_TRUE(starter->Preparing());
        starter->Cancel(c.firstBy);
        EXPECT_FALSE(starter->Preparing());
        views.whenOpened = {};
    }
    EXPECT_EQ(wild.starts + fast.starts + credit.starts, 0);
}

TEST_F(StarterOnSimulator, AStartOfTheSameRequesterReplacesItsOwn) {
    views.whenOpened = [this] { views.open.clear(); };
    starter->Begin(Task(TaskKind::Temple), {}, StartFor::Plan);
    views.whenOpened = {};
    QSignalSpy started(starter.get(), &play::LoopStarter::started);
    starter->Begin(Task(TaskKind::Credit), {}, StartFor::Plan);
    ASSERT_TRUE(WaitFor([&] { return started.count() == 1; }, 5000));
    EXPECT_EQ(started.at(0).at(0).value<TaskKind>(), TaskKind::Credit);
    EXPECT_EQ(fast.starts, 0);
}

TEST_F(StarterOnSimulator, AStartWhileALoopRunsIsRefused) {
    fast.StartOrStop();
    ASSERT_TRUE(fast.State().IsRunning());
    struct Case {
        TaskKind kind;
        QString why;
    };
    const Case cases[] = {{TaskKind::Wild, u"另一个挂机正在运行"_s},
                          {TaskKind::Credit, u"另一个挂机正在运行"_s},
                          {TaskKind::Temple, u"这个挂机正在运行"_s}};
    for (const Case& c : cases) {
        QSignalSpy failed(starter.get(), &play::LoopStarter::failed);
        starter->Begin(Task(c.kind), {}, StartFor::Channel);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), c.why);
        EXPECT_FALSE(starter->Preparing());
    }
    EXPECT_TRUE(views.opened.empty());
    EXPECT_EQ(wild.starts + credit.starts, 0);
}

// A loop stopped a moment ago still plays its last run: the new start waits for it to end, and
// only then opens its window and starts.
TEST_F(StarterOnSimulator, ALoopThatStillFinishesItsRunIsLetFinishFirst) {
    wild.StartOrStop();
    ASSERT_TRUE(WaitFor([&] { return wild.Runner().RunsCompleted() >= 1; }, 5000));
    wild.StartOrStop(); // the stop: the run in progress plays to its end
    ASSERT_FALSE(wild.State().IsIdle());
    bool idleWhenOpened = false;
    views.whenOpened = [&] { idleWhenOpened = AllIdle(); };
    QSignalSpy started(starter.get(), &play::LoopStarter::started);
    starter->Begin(Task(TaskKind::Credit), {}, StartFor::Channel);
    EXPECT_TRUE(starter->Preparing());
    ASSERT_TRUE(WaitFor([&] { return started.count() == 1; }, 10000));
    EXPECT_TRUE(idleWhenOpened);
    EXPECT_EQ(views.opened, std::vector<TaskKind>{TaskKind::Credit});
    EXPECT_TRUE(credit.State().IsRunning());
}

TEST_F(StarterOnSimulator, NothingStartsBeforeTheClientShowsItself) {
    views.mainShown = false;
    QSignalSpy failed(starter.get(), &play::LoopStarter::failed);
    starter->Begin(Task(TaskKind::Wild), {}, StartFor::CommandLine);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(Logged(u"自动开始刷野失败：主窗口还没有打开"_s));
    EXPECT_TRUE(views.opened.empty());
}

// Logged in again after a lost connection (or closed hours at the start), the reconnection has
// not travelled back yet: the start waits for it instead of a click the loop refuses.
TEST_F(StarterOnSimulator, AStartWaitsUntilTheReconnectionIsDone) {
    QSignalSpy started(starter.get(), &play::LoopStarter::started);
    ctx.automation.connectionDown.store(1);
    starter->Begin(Task(TaskKind::Credit), {}, StartFor::CommandLine);
    EXPECT_FALSE(WaitFor([&] { return started.count() > 0; }, 1000));
    EXPECT_EQ(credit.starts, 0);
    ctx.automation.connectionDown.store(0);
    ASSERT_TRUE(WaitFor([&] { return started.count() == 1; }, 5000));
    EXPECT_EQ(credit.starts, 1);
}

} // namespace
