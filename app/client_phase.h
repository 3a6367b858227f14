#pragma once

// Where a run stands, as others are told it (the control channel's phase), from the few facts
// every client knows of itself, whatever shows it.

#include "play/controlled_client.h"

namespace xy {
class Reconnector;
}

namespace xy::app {

struct PhaseFacts {
    bool ending = false;
    bool waitingForSignIn = false; // nobody can sign in here: a sign-in file is waited for
    bool signingInAgain = false;   // the sign-in window is open again for a lost web session
    bool loggedIn = false;         // the first zone login has been answered
    bool connected = false;        // the zone link is up
    const Reconnector* reconnection = nullptr;
};

play::ClientPhase PhaseOf(const PhaseFacts& facts);

} // namespace xy::app
