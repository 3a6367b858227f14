/*
 * Carries a process signal into the Qt event loop through a socket pair held in file-level
 * variables, since a plain handler function has no object to reach. The constructor opens the pair
 * before it installs the handlers, OnReadable drains the bytes, and the destructor undoes this in
 * reverse.
 */
#include "end_signals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace xy::app {

namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the window thread; -1 while no instance listens.
int g_writeEnd = -1;
int g_readEnd = -1;
struct sigaction g_previous[kEndSignals.size()];

void OnEndSignal(int signalNumber) {
    // The handler may interrupt code that is about to check errno, so a failing write must not
    // leave its own value there.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
    int pair[2];
    // A refused second instance keeps m_notifier null, so its destructor leaves the first one's
    // handlers and descriptors alone.
    if (g_readEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
    ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
    g_writeEnd = pair[0];
    g_readEnd = pair[1];
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::OnReadable);

    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &action, &g_previous[i]);
}

EndSignals::~EndSignals() {
    if (!Installed())
        return;
    // The old handlers return before the descriptors close, so that a late signal does not write
    // to a closed one.
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_writeEnd);
    ::close(g_readEnd);
    g_writeEnd = -1;
    g_readEnd = -1;
}

void EndSignals::OnReadable() {
    unsigned char byte = 0;
    // The read end is non-blocking: once the pair is empty, read fails and the loop ends instead
    // of stalling the window thread.
    while (::read(g_readEnd, &byte, 1) == 1)
        Q_EMIT endRequested(byte);
}

} // namespace xy::app
