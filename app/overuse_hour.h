#pragma once

// A client started with --start wild waits out the game's hour of suspension after the over-use
// notice and fights on (auto/overuse_wait.h); at the desktop the loop stops, and the player
// starts it again.

#include "auto/overuse_wait.h"

#include <memory>

namespace xy::app {

class ClientApp;

// The wait for the client's wild battle loop; the loop goes on only when no other loop and no
// plan runs by then. The client must outlive it.
std::unique_ptr<OveruseWait> WaitOutOveruseHour(ClientApp& client);

} // namespace xy::app
