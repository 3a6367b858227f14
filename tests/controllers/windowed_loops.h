#pragma once

// The three loops as the client makes them, for the window suites: each loop's play controller
// with its window's binding joined to it, and the loops as the one starter takes them.
//
//   test::WindowedLoops loops(ctx, log, shell, windows, wildModel, fastModel, creditModel);
//   loops.wild.StartOrStop();

#include "bind/credit_farming_binding.h"
#include "bind/fast_levelling_binding.h"
#include "bind/wild_battle_binding.h"
#include "play/credit_farming_controller.h"
#include "play/fast_levelling_controller.h"
#include "play/loop_starter.h"
#include "play/wild_battle_controller.h"

#include <utility>

namespace xy::test {

class WindowedLoops {
public:
    // Everything given must outlive this.
    WindowedLoops(RunContext& ctx, StatusLog& log, ShellActions& shell, ui::WindowRegistry& windows,
                  WildBattleModel& wildModel, FastLevellingModel& fastModel,
                  CreditFarmingModel& creditModel, CreditFarm::Settings creditSettings = {})
        : wild(ctx, wildModel, log), fast(ctx, fastModel, log),
          credit(ctx, creditModel, log, shell, std::move(creditSettings)),
          m_wildWindow(wild, windows), m_fastWindow(fast, windows),
          m_creditWindow(credit, windows) {}

    play::LoopStarter::Loops Loops() {
        return {&wild, &wild.Model(), &fast, &fast.Model(), &credit, &credit.Model()};
    }

    play::WildBattleController wild;
    play::FastLevellingController fast;
    play::CreditFarmingController credit;

private:
    // First to go, before the loops they show.
    bind::WildBattleBinding m_wildWindow;
    bind::FastLevellingBinding m_fastWindow;
    bind::CreditFarmingBinding m_creditWindow;
};

} // namespace xy::test
