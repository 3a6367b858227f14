/*
 * Serves the current time from the system clock or, while g_clock is set, from a substitute that
 * runs from a chosen start.
 */
#include "wall_clock.h"

#include "util/delay.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace xy {

namespace {

struct RunningClock {
    QDateTime start;
    std::chrono::steady_clock::time_point since;
    double scale = 1.0;
};

std::mutex g_mutex;
std::optional<RunningClock> g_clock;

} // namespace

QDateTime WallClockNow() {
    std::lock_guard lock(g_mutex);
    if (!g_clock)
        return QDateTime::currentDateTime();
    const auto real = std::chrono::steady_clock::now() - g_clock->since;
    // With a scale of 0.001, 90 ms of real time become 90 s here.
    const auto game = std::chrono::duration_cast<std::chrono::milliseconds>(real / g_clock->scale);
    return g_clock->start.addMSecs(game.count());
}

void RunWallClockFrom(const QDateTime& start) {
    std::lock_guard lock(g_mutex);
    // The scale is captured once, so a later change leaves this clock's pace alone.
    g_clock = RunningClock{start, std::chrono::steady_clock::now(), TimeScale()};
}

void UseRealWallClock() {
    std::lock_guard lock(g_mutex);
    g_clock.reset();
}

} // namespace xy
