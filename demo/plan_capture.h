#pragma once

// The demo's picture of the 计划 window: a plan of three tasks (wild battles on a map, the temple
// until a level, credits until a time of day) started from the window's button, taken while its
// first task runs and the others wait; the plan is stopped again afterwards.

#include "game/run_context.h"
#include "models/wild_battle_model.h"

#include <QString>

#include <functional>

class QWidget;

namespace xy::play {
class PlanController;
}

namespace xy::bind {
class PlanBinding;
}

namespace xy::app {

// Writes the demo's plan into the working folder, opens the window, starts the plan, saves
// "plan-window" once the first task has fought a battle, stops the plan and closes the window,
// then calls done.
void CapturePlan(play::PlanController& plan, bind::PlanBinding& view, RunContext& ctx,
                 const WildBattleModel& wild, std::function<void(QWidget*, const QString&)> save,
                 std::function<void()> done);

} // namespace xy::app
