#pragma once

// Many kept connections, one thing for the thread's event loop to look at: the watching side
// holds a connection to every client, and an event loop that polls each of a thousand sockets
// on every wake-up spends more on looking than on reading. Here the sockets wait in one epoll
// set, and the event loop watches only that. Where there is no epoll, Available() is false and
// each connection is watched by the event loop itself.
//
//   WatchPoll& poll = WatchPoll::OfThisThread();
//   poll.Add(fd, [&] { ReadWhatCame(); });   ... poll.Remove(fd);

#include <QObject>

#include <functional>
#include <unordered_map>

class QSocketNotifier;

namespace xy::control {

class WatchPoll : public QObject {
public:
    static bool Available();
    // One for each thread, made at its first use and living as long as the thread.
    static WatchPoll& OfThisThread();

    ~WatchPoll() override;
    // Calls readable() on this thread whenever the descriptor has something to read or has been
    // closed at the other end, until it is removed (before it is closed).
    bool Add(int fd, std::function<void()> readable);
    void Remove(int fd);

private:
    WatchPoll();
    void Dispatch();

    int m_epoll = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::unordered_map<int, std::function<void()>> m_readers;
};

} // namespace xy::control
