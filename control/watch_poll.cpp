#include "watch_poll.h"

#include <QSocketNotifier>

#include <array>

#ifdef Q_OS_LINUX
#include <sys/epoll.h>
#include <unistd.h>
#endif

namespace xy::control {

bool WatchPoll::Available() {
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

WatchPoll& WatchPoll::OfThisThread() {
    // Never destroyed: a thread's watchers may outlive its event loop's end, and the set is
    // small (its descriptor goes with the process).
    static thread_local WatchPoll* poll = new WatchPoll;
    return *poll;
}

WatchPoll::WatchPoll() {
#ifdef Q_OS_LINUX
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        return;
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WatchPoll::Dispatch);
#endif
}

WatchPoll::~WatchPoll() {
#ifdef Q_OS_LINUX
    delete m_notifier;
    if (m_epoll >= 0)
        ::close(m_epoll);
#endif
}

bool WatchPoll::Add(int fd, std::function<void()> readable) {
#ifdef Q_OS_LINUX
    if (m_epoll < 0)
        return false;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
        return false;
    m_readers[fd] = std::move(readable);
    return true;
#else
    (void)fd;
    (void)readable;
    return false;
#endif
}

void WatchPoll::Remove(int fd) {
#ifdef Q_OS_LINUX
    if (m_readers.erase(fd) > 0)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
#else
    (void)fd;
#endif
}

void WatchPoll::Dispatch() {
#ifdef Q_OS_LINUX
    std::array<epoll_event, 64> events{};
    const int ready = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 0);
    for (int i = 0; i < ready; ++i) {
        // A reader may remove itself or another: each is looked up when its turn comes.
        const auto found = m_readers.find(events[static_cast<std::size_t>(i)].data.fd);
        if (found == m_readers.end())
            continue;
        const std::function<void()> readable = found->second;
        readable();
    }
#endif
}

} // namespace xy::control
