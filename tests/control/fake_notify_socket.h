#pragma once

// A stand-in for the service manager's notify socket: a datagram socket bound to a path or, for a
// name starting with '@', in the abstract namespace, whose notices a test reads.

#include <QByteArray>
#include <QList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

class FakeNotifySocket {
public:
    explicit FakeNotifySocket(const QByteArray& name) {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        if (name.startsWith('@'))
            address.sun_path[0] = '\0';
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    }
    ~FakeNotifySocket() { ::close(m_fd); }
    FakeNotifySocket(const FakeNotifySocket&) = delete;
    FakeNotifySocket& operator=(const FakeNotifySocket&) = delete;

    bool Bound() const { return m_bound; }
    // The notices that have come since the last call.
    QList<QByteArray> Take() {
        QList<QByteArray> notices;
        char buffer[4096];
        for (;;) {
            const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (size < 0)
                break;
            notices.append(QByteArray(buffer, size));
        }
        return notices;
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};
