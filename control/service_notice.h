#pragma once

// What the client tells the service manager that started it: one datagram a notice to the socket
// named in $NOTIFY_SOCKET ("READY=1", "WATCHDOG=1", "STATUS=…", lines joined by "\n"). A name
// starting with '@' is in the abstract namespace. Without $NOTIFY_SOCKET (started by hand, or on
// a system without such a manager) nothing is sent and nothing fails.
//
//   ServiceNotice notice = ServiceNotice::FromEnvironment();
//   if (notice.Enabled()) notice.Send("READY=1\nSTATUS=已登录");

#include <QByteArray>
#include <QString>

#include <chrono>

namespace xy::control {

class ServiceNotice {
public:
    // $NOTIFY_SOCKET, and $WATCHDOG_USEC when $WATCHDOG_PID is unset or names this process.
    static ServiceNotice FromEnvironment();
    ServiceNotice() = default;
    ServiceNotice(QByteArray socketName, std::chrono::microseconds watchdog);

    bool Enabled() const { return !m_socket.isEmpty(); }
    // The manager's watchdog period; zero when it keeps none.
    std::chrono::microseconds Watchdog() const { return m_watchdog; }
    // Sends one datagram; false (with the reason) when it could not be sent.
    bool Send(const QByteArray& message, QString* error = nullptr) const;

private:
    QByteArray m_socket;
    std::chrono::microseconds m_watchdog{0};
};

} // namespace xy::control
