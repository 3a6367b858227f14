#include "game_clock.h"

#include "util/delay.h"

#include <QDateTime>

#include <chrono>
#include <mutex>

namespace xy::stats {

std::int64_t GameClockMs() {
    using namespace std::chrono;
    // Advanced step by step, so that a change of the time scale speeds up what follows without
    // moving what has passed.
    static std::mutex mutex;
    static double gameMs = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    static steady_clock::time_point last = steady_clock::now();
    std::lock_guard lock(mutex);
    const steady_clock::time_point now = steady_clock::now();
    const double scale = TimeScale() > 0 ? TimeScale() : 1.0;
    gameMs += duration<double, std::milli>(now - last).count() / scale;
    last = now;
    return static_cast<std::int64_t>(gameMs);
}

} // namespace xy::stats
