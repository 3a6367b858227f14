#pragma once

// Loops and views without a window, for the play code's tests: a loop whose runs are pauses on
// the scaled clock, and views that note what was opened and whether every loop was idle then.

#include "auto/loop_runner.h"
#include "models/credit_farming_model.h"
#include "models/fast_levelling_model.h"
#include "models/wild_battle_model.h"
#include "play/loop_controller.h"
#include "play/loop_starter.h"
#include "play/loop_views.h"

#include <functional>
#include <set>
#include <vector>

namespace xy::test {

class FakeLoop : public play::LoopController {
public:
    explicit FakeLoop(RunContext& ctx) : m_runner(ctx, &m_state) {}

    void StartOrStop() override {
        if (m_state.IsRunning()) {
            m_runner.RequestStop();
            return;
        }
        ++starts;
        m_runner.Start({.run = [](RunControl& run) { return run.Pause(100); }});
    }
    const LoopState& State() const override { return m_state; }
    LoopRunner& Runner() override { return m_runner; }

    int starts = 0;

private:
    LoopState m_state;
    LoopRunner m_runner;
};

class FakeViews : public play::LoopViews {
public:
    bool MainShown() const override { return mainShown; }
    bool LoopOpen(plan::TaskKind kind) const override { return open.contains(kind); }
    void OpenLoop(plan::TaskKind kind) override {
        opened.push_back(kind);
        open.insert(kind);
        if (whenOpened)
            whenOpened();
    }

    bool mainShown = true;
    std::set<plan::TaskKind> open;
    std::vector<plan::TaskKind> opened;
    std::function<void()> whenOpened;
};

// The three loops with their models, and the views they are opened in.
struct FakeLoops {
    explicit FakeLoops(RunContext& ctx) : wild(ctx), fast(ctx), credit(ctx) {}

    play::LoopStarter::Loops Loops() {
        return {&wild, &wildModel, &fast, &fastModel, &credit, &creditModel};
    }
    bool AllIdle() const {
        return wild.State().IsIdle() && fast.State().IsIdle() && credit.State().IsIdle();
    }

    FakeViews views;
    FakeLoop wild;
    FakeLoop fast;
    FakeLoop credit;
    WildBattleModel wildModel;
    FastLevellingModel fastModel;
    CreditFarmingModel creditModel;
};

} // namespace xy::test
