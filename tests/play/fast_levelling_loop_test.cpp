// The temple methods without a window, against the simulator: no start without an open view, the
// messages a view shows (no method chosen, a method's line-up), a method that runs until the stop
// and keeps its method, and the resumed method.

#include "play/fast_levelling_controller.h"
#include "tests/auto/battle_fixture.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kBlankMethod = 4;
constexpr std::uint32_t kChangeScene = 0x00030004;

class TempleLoopWithoutWindow : public BattleOnSimulator {
protected:
    void SetUp() override {
        BattleOnSimulator::SetUp();
        SetTimeScale(0.05); // no pause is measured here
        sim::SimulatorOptions options;
        options.startMap = 72;
        StartLoggedIn(options);
        loop = std::make_unique<play::FastLevellingController>(ctx, model, log);
        QObject::connect(loop.get(), &play::FastLevellingController::loopStopped,
                         [this] { ++stopped; });
        QObject::connect(loop.get(), &play::FastLevellingController::messageWanted,
                         [this](const QString& text) { messages << text; });
    }
    void TearDown() override {
        loop.reset();
        BattleOnSimulator::TearDown();
    }
    void WaitStopped(int times) {
        ASSERT_TRUE(WaitFor([&] { return stopped >= times; }, 60000));
    }
    std::vector<std::string> BattleBodies() const {
        std::vector<std::string> bodies;
        for (const auto& frame : simulator->FramesWithCommand(kBattleRequest))
            bodies.push_back(Body(frame));
        return bodies;
    }

    FastLevellingModel model;
    std::unique_ptr<play::FastLevellingController> loop;
    QStringList messages;
    int stopped = 0;
};

// What each click says with each choice, and that none of them starts anything.
TEST_F(TempleLoopWithoutWindow, TheClicksThatStartNothingSayWhatTheyShould) {
    struct Case {
        const char* what;
        bool viewOpen;
        int method;
        bool help;
        QStringList messages;
    };
    const Case cases[] = {
        {"start, no view", false, 1, false, {}},
        {"help, no view", false, 1, true, {}},
        {"start, blank method", true, kBlankMethod, false, {u"请选择代刷对象哟"_s}},
        {"help, blank method", true, kBlankMethod, true, {}},
        {"help, method 1", true, 1, true, {u"第一只是要升级的宠物\n第二只是带有烈焰冲锋的宠物"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetViewOpen(c.viewOpen, kBlankMethod);
        model.ChooseMethod(c.method);
        messages.clear();
        if (c.help)
            loop->OnFastHelpClicked();
        else
            loop->StartOrStop();
        EXPECT_EQ(messages, c.messages);
        EXPECT_TRUE(loop->State().IsIdle());
        EXPECT_FALSE(loop->Runner().Active());
    }
    Pump(ScaledMs(2000));
    EXPECT_TRUE(BattleBodies().empty());
    EXPECT_EQ(log.Activity(), u"等待用户操作...."_s);
}

TEST_F(TempleLoopWithoutWindow, AMethodRunsUntilTheStopAndKeepsItsMethod) {
    model.SetViewOpen(true, kBlankMethod);
    model.ChooseMethod(2);
    loop->StartOrStop();
    EXPECT_TRUE(loop->State().IsRunning());
    EXPECT_EQ(log.Activity(), u"急速刷级中.."_s);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));

    // No method chosen: the message, and the method goes on.
    model.ChooseMethod(kBlankMethod);
    loop->StartOrStop();
    EXPECT_EQ(messages, QStringList{u"请选择代刷对象哟"_s});
    EXPECT_TRUE(loop->State().IsRunning());
    // Another method during a run does not change the method of the next run.
    model.ChooseMethod(0);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 2));

    loop->StartOrStop(); // the stop: the run in progress finishes first
    EXPECT_FALSE(loop->State().IsRunning());
    EXPECT_EQ(log.Activity(), u"急速刷级中.."_s);
    WaitStopped(1);
    EXPECT_TRUE(loop->State().IsIdle());
    EXPECT_EQ(log.Activity(), u"等待用户操作...."_s);
    EXPECT_TRUE(log.Content().ends_with(GBK("·已经停止\r\n\r\n")));
    for (const std::string& body : BattleBodies())
        EXPECT_EQ(body, "000000000000000901000000EF00000000");
    EXPECT_TRUE(simulator->FramesWithCommand(kChangeScene).empty());
}

// After a reconnection the method that ran goes on, not the one chosen since; a loop that never
// ran is not started.
TEST_F(TempleLoopWithoutWindow, AResumedLoopRunsTheMethodThatRan) {
    loop->ResumeLastRun();
    EXPECT_TRUE(loop->State().IsIdle()) << "never ran";

    model.SetViewOpen(true, kBlankMethod);
    model.ChooseMethod(2);
    loop->StartOrStop();
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    loop->StartOrStop();
    WaitStopped(1);
    const std::vector<std::string> first = BattleBodies();
    ASSERT_FALSE(first.empty());
    simulator->ClearRecord();

    model.ChooseMethod(kBlankMethod); // a new view's blank item
    loop->ResumeLastRun();
    EXPECT_TRUE(loop->State().IsRunning());
    EXPECT_EQ(log.Activity(), u"急速刷级中.."_s);
    ASSERT_TRUE(WaitForFrames(kBattleRequest, 1));
    loop->StartOrStop(); // no method chosen: the message, and the method goes on
    EXPECT_EQ(messages, QStringList{u"请选择代刷对象哟"_s});
    EXPECT_TRUE(loop->State().IsRunning());
    model.ChooseMethod(0);
    loop->StartOrStop();
    WaitStopped(2);
    const std::vector<std::string> resumed = BattleBodies();
    ASSERT_FALSE(resumed.empty());
    for (const std::string& body : resumed)
        EXPECT_EQ(body, first.front());
}

} // namespace
