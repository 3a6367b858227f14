#pragma once

// What the automation loops report as they go, for whoever keeps count (the statistics). The
// loops call these on their own workers; an implementation must return at once.

#include "game/award_amounts.h"
#include "game/records.h"

#include <cstdint>

namespace xy {

enum class BattleKind { Wild = 1, Temple = 2 };

// One wild battle, or the battles of one temple run.
struct BattleFacts {
    BattleKind kind = BattleKind::Wild;
    int map = 0;           // map number the battle is fought on, 0 when not known
    int monster = 0;       // species number of the monster (the first one of a temple run)
    int skill = 0;         // skill code the levelled pet uses, 0 when it uses several
    int petSlot = 1;       // bag slot of the pet that gains the experience
    int battles = 1;       // battles fought (a temple run may fight several)
    int templeMethod = -1; // the fast levelling method, -1 for a wild battle
};

// What one credit cycle's award gave (all zero when the award failed).
struct CreditAward {
    int gameId = 0;
    bool succeeded = false;
    AwardAmounts amounts;
};

class RunEvents {
public:
    virtual ~RunEvents() = default;
    // Before the first battle request of a battle or a temple run.
    virtual void BattlesStarted(const BattleFacts& facts) = 0;
    // Once its battles are over.
    virtual void BattlesFinished(const BattleFacts& facts) = 0;
    virtual void CreditCycleFinished(const CreditAward& award) = 0;
};

} // namespace xy
