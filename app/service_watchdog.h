#pragma once

// The client's word to the service manager that started it (a unit of Type=notify): READY=1 once
// logged in, WATCHDOG=1 at half the manager's watchdog period while the health rule finds the
// account healthy, and STATUS= with phase, loop and battles (control/watchdog_notice.h). Started
// by hand (no $NOTIFY_SOCKET) it does nothing and costs no timer.
//
//   ServiceWatchdog watchdog(client, channel, ServiceNotice::FromEnvironment());

#include "control/service_notice.h"

#include <QObject>
#include <QTimer>

namespace xy::play {
class ControlBridge;
}

namespace xy::app {

class ServiceWatchdog : public QObject {
    Q_OBJECT
public:
    // The status is read from channel, as a status request is answered. The client's first
    // login is told at once when loggedIn (a signal of client without arguments) comes.
    template <typename Client, typename Signal>
    ServiceWatchdog(Client& client, Signal loggedIn, play::ControlBridge& channel,
                    control::ServiceNotice notice, QObject* parent = nullptr)
        : ServiceWatchdog(channel, std::move(notice), parent) {
        if (m_notice.Enabled())
            connect(&client, loggedIn, this, &ServiceWatchdog::Tell);
    }
    ServiceWatchdog(play::ControlBridge& channel, control::ServiceNotice notice,
                    QObject* parent = nullptr);
    // Tells the manager the client is stopping.
    ~ServiceWatchdog() override;

    // Looks at the client now and tells the manager.
    void Tell();

private:
    play::ControlBridge& m_channel;
    control::ServiceNotice m_notice;
    QTimer m_timer;
    bool m_ready = false;
    bool m_failureSaid = false;
};

} // namespace xy::app
