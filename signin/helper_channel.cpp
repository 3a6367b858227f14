/*
 * Turns bytes on standard input into command signals and writes events to standard output as
 * encoded lines. Reading is driven by a notifier in the event loop, while Send writes directly in
 * the caller's thread.
 */
#include "helper_channel.h"

#include <QSocketNotifier>

#include <cerrno>

#include <unistd.h>

namespace xy::signin {

HelperChannel::HelperChannel(QObject* parent)
    : QObject(parent), m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &HelperChannel::OnReadable);
}

void HelperChannel::OnReadable() {
    char buffer[4096];
    ssize_t count = -1;
    do {
        count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        // At end of input the descriptor stays readable, so an enabled notifier would keep firing
        // and repeat inputClosed.
        m_notifier->setEnabled(false);
        Q_EMIT inputClosed();
        return;
    }
    for (const QByteArray& line : m_reader.Feed(QByteArrayView(buffer, count))) {
        // A malformed line is ignored; the next one is read as usual.
        if (const std::optional<Command> command = DecodeCommand(line))
            Q_EMIT commandReceived(*command);
    }
}

void HelperChannel::Send(const Event& event) {
    const QByteArray line = EncodeEvent(event);
    qsizetype written = 0;
    // A pipe may take part of a line: if 100 of 250 bytes go out, the next write starts at byte
    // 100.
    while (written < line.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, line.constData() + written,
                                      static_cast<size_t>(line.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // the client is gone; closed input ends the helper
        written += count;
    }
}

} // namespace xy::signin
