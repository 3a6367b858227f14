#pragma once

// What the controller of every loop offers (wild battles, temple methods, credit farming): the
// start button's click, which starts the loop with the choice in its model or asks the running
// loop to stop, the loop's one run state, which the window's caption follows, and the runner that
// plays its runs. A new loop is a model (its choices and a LoopState), a window (its setters and
// its start signal) and a controller behind this interface.

#include "auto/loop_runner.h"
#include "models/loop_state.h"

namespace xy::play {

class LoopController {
public:
    virtual ~LoopController() = default;

    // The start button: starts the loop, or asks the running one to stop.
    virtual void StartOrStop() = 0;
    // Stops the running loop as its stop click does, whatever its window shows (the plan's stop).
    virtual void StopRunning() { Runner().RequestStop(); }
    // Running, stopping (the run in progress plays to its end) or idle; any thread may read it.
    virtual const LoopState& State() const = 0;
    virtual LoopRunner& Runner() = 0;
};

} // namespace xy::play
