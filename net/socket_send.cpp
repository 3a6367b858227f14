/*
 * Pushes bytes into a connected socket on the calling thread and reports how many went; a full
 * kernel buffer ends the attempt without counting as failure. Senders on POSIX systems get a
 * descriptor of their own to write to.
 */
#include "socket_send.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <climits>

namespace xy {

SendResult SendWithoutBlocking(qintptr descriptor, const char* data, std::size_t size) {
    SendResult result;
    while (result.sent < size) {
        const std::size_t left = size - result.sent;
#ifdef Q_OS_WIN
        // The socket is non-blocking already (Qt made it so).
        const int chunk = static_cast<int>(std::min<std::size_t>(left, INT_MAX));
        // Winsock takes the length as an int, so a longer buffer goes out over several passes.
        const int n = ::send(static_cast<SOCKET>(descriptor), data + result.sent, chunk, 0);
        if (n == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEINTR)
                continue;
            result.failed = error != WSAEWOULDBLOCK;
            return result;
        }
#else
        const ssize_t n = ::send(static_cast<int>(descriptor), data + result.sent, left,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // No room is not a failure: if 300 of 1000 bytes went, sent is 300 and ZoneLink::Write
            // hands over the other 700.
            result.failed = errno != EAGAIN && errno != EWOULDBLOCK;
            return result;
        }
#endif
        result.sent += static_cast<std::size_t>(n);
    }
    return result;
}

qintptr DuplicateDescriptor(qintptr descriptor) {
#ifdef Q_OS_WIN
    return descriptor;
#else
    // Not inherited by the programs the client starts.
    return descriptor < 0 ? -1 : ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0);
#endif
}

void CloseDuplicate(qintptr duplicate) {
#ifndef Q_OS_WIN
    // The -1 of a failed duplication is accepted, so callers need not test for it.
    if (duplicate >= 0)
        ::close(static_cast<int>(duplicate));
#else
    Q_UNUSED(duplicate);
#endif
}

} // namespace xy
