#pragma once

// The records that the packet handlers fill and the windows and loops read.

#include "util/text.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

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
    // 1 once the avatar download has been started; never reset, so the avatar comes once a run.
    int avatarFetched = 0;
    // The picture id (decimal text) of each of the nine avatar layers, layer 1 first.
    std::array<Text, 9> avatarLayerIds;
};

// One monster of the current scene, as the wild-monster list names it.
struct WildMonster {
    Text code;   // species code, 4 hexadecimal digits as in the packet
    Text number; // species number in decimal, padded to at least 3 digits
    Text name;   // PetName of the number; empty without a row
};

// The monsters of the current scene, replaced whole by every wild-monster list.
using WildMonsterList = std::vector<WildMonster>;

// One pet of the bag; every text is empty until a list has set it.
struct PetRecord {
    Text number;          // species number, padded to 3 digits (4-digit numbers unchanged)
    Text name;            // PetName of the number
    Text level;           // decimal text
    Text experienceToGo;  // decimal text (may be negative), or "满级"
    Text levelExperience; // LevelExperience of the level, or "满级"
    Text statPair;        // "first\second" in decimal
    Text gender;          // "雄♂" or "雌♀"
    std::array<Text, 4> skillCodes; // 4 hexadecimal digits each
    std::array<Text, 4> skillPp;    // decimal text
    std::array<Text, 4> skillNames; // SkillName of the code
    // PNG bytes as downloaded or cached; shared, so that a copy of the bag (a worker's, the
    // window's) never copies a large picture.
    QByteArray picture;
};

// The pet bag: six records after every successful list (slots beyond the count empty); no records
// before the first list and after a list whose count is out of range.
struct PetBag {
    std::vector<PetRecord> pets; // slot 1 first
    int count = 0;               // the number of pets the last list reported

    bool Empty() const { return pets.empty(); }
    // The record of slot 1 to 6, or an empty record when the bag has no such slot.
    PetRecord Slot(int slot) const {
        if (slot < 1 || static_cast<std::size_t>(slot) > pets.size())
            return {};
        return pets[static_cast<std::size_t>(slot) - 1];
    }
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
    // 1 from a lost zone connection until the client is logged in again and back on its map:
    // the loops send nothing meanwhile.
    std::atomic<int> connectionDown{0};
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
