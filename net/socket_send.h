#pragma once

// One send call on a connected socket's descriptor, from whichever thread sends: the bytes go to
// the kernel at once, without waiting for the socket's own thread to take them. Never blocks and
// never raises a signal when the peer has gone.

#include <QtGlobal>

#include <cstddef>

namespace xy {

struct SendResult {
    // Bytes the kernel took (0 when it had no room).
    std::size_t sent = 0;
    // The connection is broken: the rest is not worth keeping. Its owner learns of it by reading.
    bool failed = false;
};

SendResult SendWithoutBlocking(qintptr descriptor, const char* data, std::size_t size);

// A descriptor of the same socket that stays valid until CloseDuplicate, whatever the socket's
// owner closes meanwhile: a send on it never reaches another file that took the old number.
// -1 when none could be made. (On Windows a handle is not reused while sends are under way;
// there the socket's own handle is used and CloseDuplicate does nothing.)
qintptr DuplicateDescriptor(qintptr descriptor);
void CloseDuplicate(qintptr duplicate);

} // namespace xy
