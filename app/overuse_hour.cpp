/*
 * Builds a wait whose callback resumes the last wild run, or returns false while the plan, fast
 * levelling or credit farming is active.
 */
#include "overuse_hour.h"

#include "app/client_app.h"
#include "play/credit_farming_controller.h"
#include "play/fast_levelling_controller.h"
#include "play/plan_controller.h"
#include "play/wild_battle_controller.h"

namespace xy::app {

std::unique_ptr<OveruseWait> WaitOutOveruseHour(ClientApp& client) {
    // The callback holds client by reference, so the wait must go first; main resets it before
    // returning.
    return std::make_unique<OveruseWait>(
        client.Context(), client.Log(), client.WildBattleLoop().Runner(), [&client] {
            if (client.Plan().Active() || client.FastLevellingLoop().Runner().Running() ||
                client.CreditFarmingLoop().Runner().Running())
                return false;
            client.WildBattleLoop().ResumeLastRun();
            return true;
        });
}

} // namespace xy::app
