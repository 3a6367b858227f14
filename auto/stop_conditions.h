#pragma once

// The stop conditions of a loop: checked after every run it completes, the first one met ends
// the loop (the run that met it has finished).

#include "util/play_options.h"

#include <QDateTime>

#include <chrono>
#include <optional>

namespace xy {

// Where a loop stands after a run.
struct LoopProgress {
    int runs = 0;                         // runs completed since the loop started
    std::chrono::milliseconds running{0}; // on the game's clock since the loop started
    int firstPetLevel = 0;                // 0 when not known
    QDateTime started = {};               // wall clock, when the loop started
    QDateTime now = {};                   // wall clock, now
};

// The log line that names the first condition met, or nothing.
std::optional<QString> MetStopCondition(const StopConditions& conditions,
                                        const LoopProgress& progress);

} // namespace xy
