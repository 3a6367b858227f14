#pragma once

// The demo's captures wait for a window to show what it is to be pictured with: polled on the
// event loop, never blocking it.

#include <QObject>
#include <QTimer>

#include <functional>

namespace xy::app {

inline constexpr int kCapturePollMs = 100;
inline constexpr int kCapturePolls = 50;

// Runs then once ready holds or the polls are used up, checking on the event loop.
inline void WhenReady(QObject* context, std::function<bool()> ready, std::function<void()> then,
                      int pollsLeft = kCapturePolls) {
    if (ready() || pollsLeft <= 0) {
        then();
        return;
    }
    QTimer::singleShot(kCapturePollMs, context,
                       [=] { WhenReady(context, ready, then, pollsLeft - 1); });
}

} // namespace xy::app
