#pragma once

// Ending the program goes through one function, so that a test can see that the end was asked
// for, and with which exit code, without the test process ending.

#include <functional>

namespace xy::app {

// Ends the program with the exit code. By default this asks the event loops of the window thread
// to end (now, or as soon as the main loop starts when none runs yet) and returns; main() then
// returns the code. The caller returns after the call and does nothing further.
void EndProgram(int exitCode);

// Replaces what EndProgram does; an empty function restores the default. For tests.
void SetEndProgramHandler(std::function<void(int exitCode)> handler);

} // namespace xy::app
