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

namespace xy::app {

class ClientApp;
class ControlBridge;

class ServiceWatchdog : public QObject {
    Q_OBJECT
public:
    // The status is read from channel, as a status request is answered.
    ServiceWatchdog(ClientApp& client, ControlBridge& channel, control::ServiceNotice notice,
                    QObject* parent = nullptr);
    // Tells the manager the client is stopping.
    ~ServiceWatchdog() override;

    // Looks at the client now and tells the manager.
    void Tell();

private:
    ControlBridge& m_channel;
    control::ServiceNotice m_notice;
    QTimer m_timer;
    bool m_ready = false;
    bool m_failureSaid = false;
};

} // namespace xy::app
