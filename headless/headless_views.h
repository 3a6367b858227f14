#pragma once

// What the windows are to the play code, for a client that has none: the loops' views, opened
// when a start without a click wants them: the lists' choice exists from then on, and the pet bag
// is asked for, whose first pet's skills fill the skill list.

#include "game/run_context.h"
#include "play/loop_views.h"

#include <array>
#include <functional>

namespace xy::play {
class PetBagController;
}

namespace xy {
class CreditFarmingModel;
class FastLevellingModel;
class WildBattleModel;
} // namespace xy

namespace xy::headless {

class HeadlessLoopViews : public play::LoopViews {
public:
    // Everything given must outlive this.
    HeadlessLoopViews(WildBattleModel& wild, FastLevellingModel& fast, CreditFarmingModel& credit,
                      std::function<bool()> loggedIn)
        : m_wild(wild), m_fast(fast), m_credit(credit), m_loggedIn(std::move(loggedIn)) {}

    bool MainShown() const override { return m_loggedIn(); }
    bool LoopOpen(plan::TaskKind kind) const override;
    void OpenLoop(plan::TaskKind kind) override;
    // Asks for the bag when a loop's view opens; none before the zone client exists.
    void SetPetBag(play::PetBagController* bag) { m_bag = bag; }

private:
    WildBattleModel& m_wild;
    FastLevellingModel& m_fast;
    CreditFarmingModel& m_credit;
    play::PetBagController* m_bag = nullptr;
    std::function<bool()> m_loggedIn;
    std::array<bool, 3> m_open = {};
};

} // namespace xy::headless
