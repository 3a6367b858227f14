#pragma once

// One fleet's part of the account folders when several fleets share one root (the tasks of a
// replicated service on one volume): --shard K/N keeps the folders that slot K wins among N by
// rendezvous hashing. A folder's slot depends on its name and N alone, so the tasks agree without
// talking to each other; going from N to N+1 slots moves only the folders the new slot wins
// (about one in N+1), and going back moves only the folders of the slot that goes.

#include <QString>

#include <optional>

namespace xy::fleet {

struct FleetShard {
    static constexpr int kMaxCount = 1000;
    int slot = 1; // 1 … count
    int count = 1;

    bool operator==(const FleetShard&) const = default;
};

// "K/N" with 1 ≤ K ≤ N ≤ kMaxCount; nothing for anything else.
std::optional<FleetShard> ParseFleetShard(const QString& text);

// The slot (1 … count) that a folder of this name belongs to.
int SlotOfFolder(const QString& folderName, int count);

// Whether this shard plays the folder of that name.
bool ShardHolds(const FleetShard& shard, const QString& folderName);

} // namespace xy::fleet
