#include "service_watchdog.h"

#include "control/health_rule.h"
#include "control/watchdog_notice.h"
#include "play/control_bridge.h"
#include "util/wall_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace xy::app {

namespace {
// How often the status is told when the manager keeps no watchdog.
constexpr std::chrono::milliseconds kStatusPeriod{30'000};
} // namespace

ServiceWatchdog::ServiceWatchdog(play::ControlBridge& channel, control::ServiceNotice notice,
                                 QObject* parent)
    : QObject(parent), m_channel(channel), m_notice(std::move(notice)) {
    if (!m_notice.Enabled())
        return;
    // The manager's own clock, not the game's: its watchdog runs in real time.
    std::chrono::milliseconds period = kStatusPeriod;
    if (m_notice.Watchdog().count() > 0)
        period = std::clamp(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_notice.Watchdog()) / 2,
            std::chrono::milliseconds{100}, kStatusPeriod);
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, &ServiceWatchdog::Tell);
    m_timer.start();
    Tell();
}

ServiceWatchdog::~ServiceWatchdog() {
    if (m_notice.Enabled())
        m_notice.Send("STOPPING=1");
}

void ServiceWatchdog::Tell() {
    const control::Status status = m_channel.CurrentStatus();
    const control::HealthVerdict verdict = control::JudgeHealth(&status, WallClockNow());
    QString error;
    if (m_notice.Send(control::WatchdogNotice(status, verdict, m_ready), &error) || m_failureSaid)
        return;
    // Once: a manager that cannot be told restarts the client when its watchdog runs out.
    m_failureSaid = true;
    std::fprintf(stderr, "xingye: cannot tell the service manager: %s\n", qPrintable(error));
}

} // namespace xy::app
