#pragma once

// One run of the client: everything a session with the game knows and shares between the window
// thread and the workers. A test builds a fresh one; nothing mutable hides in a global.

#include "game/player_news.h"
#include "game/records.h"
#include "game/reference_data.h"
#include "game/run_events.h"
#include "net/packet_log.h"
#include "net/packet_sender.h"
#include "net/session_values.h"
#include "net/zone_link.h"

#include <atomic>
#include <cstdint>

namespace xy {

struct RunContext {
    SessionValues session;         // login key, account, session prefix, award query tail
    PacketLog packetLog{&session}; // every packet both ways, while someone listens
    ZoneLink link{&packetLog};     // the zone connection, on a network thread of its own
    PacketSender sender{session, &packetLog, &link}; // any thread sends straight to the link
    ReferenceData reference;
    Guarded<PlayerProfile> profile;
    Guarded<SceneRecord> scene;
    Guarded<WildMonsterList> wildMonsters; // read by the wild-battle worker
    Guarded<PetBag> petBag;                // replaced whole; workers read pet 1 from a copy
    AutomationState automation;
    // The pet bag slot (1 to 6) whose pet the detail view shows.
    std::atomic<int> selectedSlot{0};
    // The slot the pet actions act on: 0 until a detail view has been shown once.
    std::atomic<int> actionSlot{0};
    // Told what the loops do (the statistics); null when nobody keeps count. Set before the
    // loops start and cleared after they have stopped.
    std::atomic<RunEvents*> events{nullptr};
    // Told what a player away from the machine should hear of; null when nobody sends messages.
    std::atomic<PlayerNewsSink*> news{nullptr};
    // When a battle, a temple run or a credit cycle last ended, in ms since the epoch on the wall
    // clock; 0 before the first. Whether the loops advance is judged by it.
    std::atomic<std::int64_t> progressMs{0};
};

} // namespace xy
