#pragma once

// Every pause of the client goes through Delay and every timer period through ScaledMs, both
// on one clock whose speed a test may raise: with a time scale of 0.01 a 1255 ms pause lasts
// 12.55 ms, so a script's whole schedule can be checked without real seconds passing.

#include <chrono>
#include <stop_token>

namespace xy {

void SetTimeScale(double scale);
double TimeScale();

// A duration of the game's clock in real time.
std::chrono::nanoseconds ScaledDuration(int milliseconds);
// A timer period of the game's clock in real milliseconds (at least 1 for a positive period).
int ScaledMs(int milliseconds);
// The same for a period that a setting multiplies (minutes, hours: more than an int holds in
// milliseconds).
std::chrono::milliseconds ScaledMs(std::chrono::milliseconds period);

// Returns once the given time has passed, never earlier, without spinning. On the thread that
// owns the Qt application the event loop keeps running meanwhile (timers, sockets, clicks); on
// any other thread it sleeps until an absolute deadline on the monotonic clock. Delay(0) and
// negative values return at once. When the application is quitting the window thread's wait
// ends with it, so that shutting down never waits for a pause.
void Delay(int milliseconds);

// The same wait, cut short when stop is requested on the token (the program is ending and the
// worker that waits must not hold it up). Returns true after the whole pause, false when stopped;
// a stop requested before the call returns false at once.
bool Delay(int milliseconds, std::stop_token stop);

} // namespace xy
