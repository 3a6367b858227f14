#include "delay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace xy {

namespace {

// A thread that keeps a script's pauses wakes on its deadline, not up to the kernel's default
// 50 µs later, where it would be grouped with other timers' wake-ups.
void WakeOnTheDeadline() {
#ifdef Q_OS_LINUX
    thread_local const bool set = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)set;
#endif
}

std::atomic<double> g_timeScale{1.0};

bool OnApplicationThread() {
    const auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void PumpEventsUntil(std::chrono::steady_clock::time_point deadline,
                     const std::stop_token& stop = {}) {
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    // Tells the timer's own end from a quit that came from elsewhere, which also leaves the loop.
    bool fired = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        fired = true;
        loop.quit();
    });
    // A stop wakes the loop from any thread; the callback runs while the loop is alive.
    std::stop_callback wake(stop, [&loop] {
        // Queued, because a quit called before exec() starts would be lost; the posted one waits
        // until the loop runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    for (;;) {
        if (stop.stop_requested())
            return;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            return;
        // Round up: a timer may fire on its millisecond, never before it.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left);
        fired = false;
        timer.start(ms);
        loop.exec();
        if (!fired)
            return; // the application is quitting and has ended every event loop
    }
}

} // namespace

void SetTimeScale(double scale) {
    // Zero, negative and NaN scales all fall back to real time.
    g_timeScale.store(scale > 0 ? scale : 1.0);
}

double TimeScale() {
    return g_timeScale.load();
}

std::chrono::nanoseconds ScaledDuration(int milliseconds) {
    if (milliseconds <= 0)
        return std::chrono::nanoseconds::zero();
    // 1255 ms at scale 0.01 gives 12,550,000 ns, which ScaledMs rounds up to 13 ms.
    const double ns = static_cast<double>(milliseconds) * 1e6 * g_timeScale.load();
    return std::chrono::nanoseconds(static_cast<long long>(std::ceil(ns)));
}

int ScaledMs(int milliseconds) {
    if (milliseconds <= 0)
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(ScaledDuration(milliseconds));
    return std::max<int>(1, static_cast<int>(ms.count()));
}

std::chrono::milliseconds ScaledMs(std::chrono::milliseconds period) {
    if (period <= std::chrono::milliseconds::zero())
        return std::chrono::milliseconds::zero();
    const double ms = std::ceil(static_cast<double>(period.count()) * g_timeScale.load());
    return std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(ms)));
}

void Delay(int milliseconds) {
    if (milliseconds <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + ScaledDuration(milliseconds);
    if (OnApplicationThread()) {
        PumpEventsUntil(deadline);
        return;
    }
    WakeOnTheDeadline();
    std::this_thread::sleep_until(deadline);
}

bool Delay(int milliseconds, std::stop_token stop) {
    if (stop.stop_requested())
        return false;
    if (milliseconds <= 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + ScaledDuration(milliseconds);
    if (OnApplicationThread()) {
        PumpEventsUntil(deadline, stop);
    } else {
        WakeOnTheDeadline();
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_until(lock, stop, deadline, [] { return false; });
    }
    return !stop.stop_requested();
}

} // namespace xy
