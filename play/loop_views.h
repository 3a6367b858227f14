#pragma once

// What a start made without a click needs of whatever shows the loops (the windows, or nothing
// in a client without a display): whether the client is there to start from, whether a loop's
// view is open, and the loop's button pressed as the player presses it. The windows' side lives
// in bind/.

#include "plan/plan_task.h"

namespace xy::play {

class LoopViews {
public:
    virtual ~LoopViews() = default;

    // The client is logged in and shows itself (its main view exists).
    virtual bool MainShown() const = 0;
    // The loop's view exists (it has been opened and not closed again).
    virtual bool LoopOpen(plan::TaskKind kind) const = 0;
    // The main view's button of the loop, unless its view shows already: it opens the view and
    // asks for the pet bag, whose first pet's skills fill the skill list.
    virtual void OpenLoop(plan::TaskKind kind) = 0;
};

} // namespace xy::play
