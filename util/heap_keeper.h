#pragma once

// A client plays for days. Its threads free what they allocate, but the C library keeps the
// freed blocks of every thread's heap (arena) resident for reuse, and a burst of work (a
// reconnection with its web calls, a closed game's checks, a sign-in) leaves them scattered
// below blocks that live on: private memory then steps up and never comes down. The keeper
// gives the free blocks back once an hour of play, on the scaled clock (Delay's).
//
//   HeapKeeper keeper;               // on the window thread, for the length of the run
//
// LimitHeapArenas, called once at the very start, keeps the C library to a few arenas, so that a
// worker's freed blocks are reused by the next worker instead of staying in an arena of their own.

#include <QObject>
#include <QTimer>

#include <functional>

namespace xy {

// At most this many heaps for all threads (the C library's default is eight per core).
void LimitHeapArenas(int arenas = 2);

class HeapKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kEveryMs = 60 * 60 * 1000;

    // giveBack: what gives the free blocks back (ReturnFreedHeapMemory unless a test says).
    explicit HeapKeeper(std::function<void()> giveBack = {}, QObject* parent = nullptr);

private:
    QTimer m_timer;
    std::function<void()> m_giveBack;
};

} // namespace xy
