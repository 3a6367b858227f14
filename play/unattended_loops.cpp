#include "unattended_loops.h"

#include "auto/reconnector.h"
#include "play/credit_farming_controller.h"
#include "play/fast_levelling_controller.h"
#include "play/unattended_play_controller.h"
#include "play/wild_battle_controller.h"

namespace xy::play {

void JoinLoopsToUnattendedPlay(UnattendedPlayController& unattended, WildBattleController& wild,
                               FastLevellingController& fast, CreditFarmingController& credit) {
    // Each loop goes on with what ran once the client is back.
    unattended.AddLoop(
        wild.Runner(), [&wild] { wild.ResumeLastRun(); }, QStringLiteral("monster-gone"));
    unattended.AddLoop(fast.Runner(), [&fast] { fast.ResumeLastRun(); });
    unattended.AddOtherLoop([&credit] { return credit.StopFarming(); });
    // Its stop conditions hold for credit farming too, a cycle counting as a run.
    unattended.AddLoop(credit.Runner(), [&credit] { credit.ResumeLastRun(); });
    // During unattended play a login that farming lost is renewed like a lost connection, closed
    // hours waited out, instead of a message box that ends the program.
    credit.SetLoginLostHandler([&unattended, &credit] {
        Reconnector* reconnector = unattended.Reconnection();
        if (reconnector == nullptr || !reconnector->RenewLogin())
            return false;
        unattended.MarkForResume(credit.Runner());
        return true;
    });
}

} // namespace xy::play
