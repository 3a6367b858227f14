#pragma once

// Pairs each finished battle with the pet bag list that follows it. The client asks for the bag
// list when a battle is over; it may arrive before the loop's run has ended or just after. The
// levelled pet's reading at the battle's start is its "before", the first list after the battle
// its "after". A battle that no list follows (the next battle ends first, or the session ends)
// keeps an unknown "after" and an unknown experience. A battle that a lost connection cuts is kept
// as cut, its experience unknown, and the next battle's "before" is read afresh from a list after
// the reconnection. Not thread-safe: the owner serialises.

#include "game/records.h"
#include "game/run_events.h"
#include "stats/pet_progress.h"
#include "stats/stat_rows.h"

#include <functional>
#include <optional>

namespace xy::stats {

class BattleTracker {
public:
    using Emit = std::function<void(StatRow row)>;

    BattleTracker(LevelNeed need, Emit emit);

    void BattlesStarted(const BattleFacts& facts, std::int64_t nowMs);
    void BattlesFinished(const BattleFacts& facts, std::int64_t nowMs);
    void PetBagListed(const PetBag& bag, std::int64_t nowMs);
    // The connection is lost: the battle under way is kept as cut, and one still waiting for its
    // list without one; the last list no longer tells where the pet stands.
    void ConnectionLost(std::int64_t nowMs);
    // The session ends: a battle still waiting for its list is kept without one.
    void Finish();

private:
    struct Battle {
        BattleFacts facts;
        std::int64_t timeMs = 0;
        std::optional<PetProgress> before = std::nullopt;
        std::optional<PetProgress> after = std::nullopt;
    };

    void Complete(Battle battle);
    void EmitCut(const Battle& battle);

    LevelNeed m_need;
    Emit m_emit;
    std::optional<PetBag> m_lastBag;
    bool m_lastBagUsed = false; // the last list has already completed a battle
    long long m_lists = 0;      // lists seen so far
    std::optional<Battle> m_running;
    bool m_runningCut = false; // the battle started last was cut: its end, if it comes, is no news
    long long m_listsAtStart = 0;
    std::optional<Battle> m_waiting; // finished, its list still to come
};

} // namespace xy::stats
