#pragma once

// Fast levelling in the temples: four fixed methods, each a script that travels to map 72 and
// fights the temple's monsters with a prescribed line-up of the first pets of the bag. One run
// plays its method's script once; runs follow one another, 1000 ms apart, until the player stops
// the method. The window side (captions, the help box) is in its controller.
//
//   runner.Start({.run = [&](RunControl& run) { return RunFastMethod(run, log, 2); },
//                 .betweenRuns = BetweenFastRuns});

#include "auto/battle_script.h"
#include "auto/loop_runner.h"
#include "models/fast_methods.h"
#include "session/status_log.h"

namespace xy {

inline constexpr char kTempleHallMap[] = "72";

// "刷万神殿 7 次中 | 喵喵：现在等级：25级，经验：120\560": the method's prefix, the run count,
// then the name, level and experience pair of the pet at bag position 1.
Text FastRunLogLine(int method, int runCount, const PetRecord& firstPet);

// The battles of one run of the method (0 to 3), after its opening.
Script FastMethodScript(int method);

// One run: the opening (a pause, the run count, the travel to map 72, a pause, the log line),
// then the method's script. The over-use notice does not stop a method: it always goes on.
bool RunFastMethod(RunControl& run, StatusLog& log, int method);

// Between two runs: the battle-over flag cleared, then 1000 ms.
bool BetweenFastRuns(RunControl& run);

} // namespace xy
