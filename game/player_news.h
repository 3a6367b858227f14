#pragma once

// News worth telling a player who is away from the machine (a message to the phone, an e-mail):
// a loop that stopped by itself, a sign-in that a person must make, the game closed for the
// night. Whoever sends such messages listens through the run's context; a teller never waits for
// it and calls it from any thread.

#include <QString>

namespace xy {

struct PlayerNews {
    // loop-stopped, sign-in-needed, login-refused, waiting-for-game, level-up, plan-finished,
    // digest, client-ended, stalled, test
    QString event;
    // For loop-stopped: stop-condition, over-use, connection-lost, reconnect-gave-up,
    // monster-gone, error. Empty otherwise.
    QString reason;
    // What happened, in a short Chinese sentence as the player reads it (the account is added
    // by whoever sends it on).
    QString text;
};

class PlayerNewsSink {
public:
    virtual ~PlayerNewsSink() = default;
    // Must return at once; any thread.
    virtual void Tell(const PlayerNews& news) = 0;
};

} // namespace xy
