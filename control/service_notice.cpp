/*
 * Takes the notify socket's name and the watchdog period from the environment, then sends each
 * message over a socket opened and closed within that one call. No connection is kept, so one
 * failed send leaves nothing to mend before the next. On a system other than Unix a send always
 * fails with a reason.
 */
#include "service_notice.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

using namespace Qt::StringLiterals;

namespace xy::control {

ServiceNotice::ServiceNotice(QByteArray socketName, std::chrono::microseconds watchdog)
    : m_socket(std::move(socketName)), m_watchdog(watchdog) {}

ServiceNotice ServiceNotice::FromEnvironment() {
    const QByteArray socket = qgetenv("NOTIFY_SOCKET");
    std::chrono::microseconds watchdog{0};
    bool ok = false;
    const qint64 usec = qgetenv("WATCHDOG_USEC").toLongLong(&ok);
    const QByteArray pid = qgetenv("WATCHDOG_PID");
#ifdef Q_OS_UNIX
    const bool ours = pid.isEmpty() || pid.toLongLong() == static_cast<qint64>(::getpid());
#else
    const bool ours = pid.isEmpty();
#endif
    // An unset, unreadable, zero or negative period leaves the watchdog at zero, which means none.
    if (ok && usec > 0 && ours)
        watchdog = std::chrono::microseconds(usec);
    return {socket, watchdog};
}

bool ServiceNotice::Send(const QByteArray& message, QString* error) const {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_socket.isEmpty())
        return fail(u"no service manager to tell"_s);
#ifdef Q_OS_UNIX
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path, or '@' and a name in the abstract namespace (the '@' becomes a zero byte).
    if ((m_socket[0] != '/' && m_socket[0] != '@') ||
        static_cast<std::size_t>(m_socket.size()) > sizeof(address.sun_path) - 1)
        return fail(u"the notify socket's name is not usable"_s);
    std::memcpy(address.sun_path, m_socket.constData(), static_cast<std::size_t>(m_socket.size()));
    if (m_socket[0] == '@')
        address.sun_path[0] = '\0';
    // The length counts exactly the name's bytes: in the abstract namespace trailing zeros would
    // be part of the name and address a different socket.
    const socklen_t length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + m_socket.size());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // MSG_NOSIGNAL turns a broken socket into an error return instead of a SIGPIPE that could end
    // the process.
    const ssize_t sent =
        ::sendto(fd, message.constData(), static_cast<std::size_t>(message.size()), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&address), length);
    // Saved before close(), which may overwrite errno.
    const int sendError = errno;
    ::close(fd);
    if (sent != message.size())
        return fail(QString::fromLocal8Bit(std::strerror(sendError)));
    return true;
#else
    Q_UNUSED(message);
    return fail(u"no service manager on this system"_s);
#endif
}

} // namespace xy::control
