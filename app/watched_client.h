#pragma once

// What the watches over a running client (the service manager's watchdog, the watch over its own
// stalls) need of it beyond the control channel's questions: its reconnection, to renew a login
// that no longer plays, and the end of the program with an exit code. The windowed client and the
// one without a display both are one.

#include "play/controlled_client.h"

namespace xy {
class Reconnector;
}

namespace xy::app {

class WatchedClient : public play::ControlledClient {
public:
    // Null before the zone client exists.
    virtual Reconnector* Reconnection() const = 0;
    // Ends the program with the exit code (util/exit_codes.h).
    virtual void EndProgram(int exitCode) = 0;
};

} // namespace xy::app
