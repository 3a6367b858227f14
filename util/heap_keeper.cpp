#include "heap_keeper.h"

#include "util/delay.h"
#include "util/heap_trim.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace xy {

void LimitHeapArenas(int arenas) {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, arenas);
#else
    (void)arenas;
#endif
}

HeapKeeper::HeapKeeper(std::function<void()> giveBack, QObject* parent)
    : QObject(parent),
      m_giveBack(giveBack ? std::move(giveBack) : std::function<void()>(ReturnFreedHeapMemory)) {
    m_timer.setTimerType(Qt::VeryCoarseTimer); // to the second is plenty
    connect(&m_timer, &QTimer::timeout, this, [this] { m_giveBack(); });
    m_timer.start(ScaledMs(kEveryMs));
}

} // namespace xy
