#include "client_phase.h"

#include "auto/reconnector.h"

namespace xy::app {

play::ClientPhase PhaseOf(const PhaseFacts& facts) {
    using Phase = play::ClientPhase;
    if (facts.ending)
        return Phase::Ending;
    if (facts.waitingForSignIn)
        return Phase::SignInNeeded;
    if (facts.signingInAgain)
        return Phase::SigningIn;
    // Also before the first login: a start in closed hours waits as play does.
    if (facts.reconnection != nullptr && facts.reconnection->WaitingForGame())
        return Phase::WaitingForGame;
    if (!facts.loggedIn)
        return Phase::SigningIn;
    if (facts.reconnection != nullptr && facts.reconnection->Reconnecting())
        return Phase::Reconnecting;
    return facts.connected ? Phase::LoggedIn : Phase::ConnectionLost;
}

} // namespace xy::app
