/*
 * Decides from a folder's name alone which slot holds it. ParseFleetShard checks the K/N text, and
 * ShardHolds asks SlotOfFolder, which gives each slot a hashed weight and takes the heaviest.
 */
#include "fleet_shard.h"

#include <QCryptographicHash>
#include <QStringList>

#include <cstring>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

// A folder's weight for one slot: the first eight bytes of SHA-256 over its name and the slot,
// the same on every machine and in every version.
quint64 Weight(const QByteArray& name, int slot) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(name);
    // The zero byte keeps name and slot apart: without it "a1" with slot 2 and "a" with slot 12
    // would hash the same bytes.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(slot));
    const QByteArray digest = hash.result();
    quint64 weight = 0;
    // Put together by shifts, first byte highest, so the machine's byte order does not matter.
    for (int i = 0; i < 8; ++i)
        weight = (weight << 8) | static_cast<unsigned char>(digest[i]);
    return weight;
}

} // namespace

std::optional<FleetShard> ParseFleetShard(const QString& text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    bool slotOk = false;
    bool countOk = false;
    const int slot = parts[0].toInt(&slotOk);
    const int count = parts[1].toInt(&countOk);
    if (!slotOk || !countOk || count < 1 || count > FleetShard::kMaxCount || slot < 1 ||
        slot > count)
        return std::nullopt;
    return FleetShard{slot, count};
}

int SlotOfFolder(const QString& folderName, int count) {
    const QByteArray name = folderName.toUtf8();
    int best = 1;
    quint64 bestWeight = 0;
    for (int slot = 1; slot <= count; ++slot) {
        const quint64 weight = Weight(name, slot);
        // Slot 1 is taken unconditionally, and a tie stays with the lower slot.
        if (slot == 1 || weight > bestWeight) {
            best = slot;
            bestWeight = weight;
        }
    }
    return best;
}

bool ShardHolds(const FleetShard& shard, const QString& folderName) {
    return shard.count <= 1 || SlotOfFolder(folderName, shard.count) == shard.slot;
}

} // namespace xy::fleet
