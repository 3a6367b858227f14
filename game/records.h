#pragma once

// The records that the packet handlers fill and the windows and loops read.

#include "util/text.h"

#include <atomic>
#include <mutex>

namespace xy {

// Map code (4 hexadecimal digits as in the packet), map number (decimal text) and map name of
// the scene the character stands in.
struct SceneRecord {
    Text mapCode;
    Text mapNumber;
    Text mapName;
};

struct PlayerProfile {
    Text nickname;
    Text titleNumber; // decimal text
    Text money;       // decimal text
};

// Process-wide integers shared by the window thread, the dispatcher and the automation workers;
// every read and write is one atomic access.
struct AutomationState {
    std::atomic<int> battleOver{0};
    std::atomic<int> suspended{0};
    std::atomic<int> stepDelay{0};
    std::atomic<int> wildBattleCount{0};
    std::atomic<int> fastRunCount{0};
    std::atomic<int> petBagBusy{0};
    std::atomic<int> warehouseBusy{0};
    std::atomic<int> vip{0};
};

// A record that one thread replaces whole while others read it: readers take a copy.
template <typename Record> class Guarded {
public:
    Record Get() const {
        std::lock_guard lock(m_mutex);
        return m_record;
    }
    void Set(Record record) {
        std::lock_guard lock(m_mutex);
        m_record = std::move(record);
    }
    template <typename Change> void Update(Change&& change) {
        std::lock_guard lock(m_mutex);
        change(m_record);
    }

private:
    mutable std::mutex m_mutex;
    Record m_record;
};

} // namespace xy
