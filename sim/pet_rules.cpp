// The zone rules of the pet bag and the warehouse: pet actions and the warehouse list.

#include "sim/zone_rules.h"

#include "sim/messages.h"
#include "sim/state.h"

#include <algorithm>

namespace xy::sim::detail {

// Runs the requested action inside WithWorld, so that checks and changes happen in one callback on
// the account's world. The callback returns false before it has changed anything, which makes a
// refusal leave the world as it was. The answer repeats the request's command with 0 for done and
// 1 for refused.
Outgoing ZoneRules::PetAction(const ZoneSession& session, const ZoneFrame& frame) {
    const std::uint32_t account = session.account;
    const QByteArray& p = frame.payload;
    // A byte past the end of the payload reads as 0, and slots count from 1, so a missing slot
    // byte is refused by the range checks below.
    auto byteAt = [&](qsizetype i) {
        return i < p.size() ? static_cast<int>(static_cast<unsigned char>(p[i])) : 0;
    };
    QString what;
    const bool done = m_state.WithWorld(account, [&](World& world) {
        switch (frame.command) {
        case kBeforeTakeAlong:
            what = QStringLiteral("before take along");
            return true;
        case kMakeFirst: {
            const int slot = byteAt(0);
            what = QStringLiteral("make slot %1 first").arg(slot);
            // Slot 1 is first already, so the range starts at 2. Slot 3 swaps bag[0] with bag[2],
            // and the pets between keep their places.
            if (slot < 2 || slot > static_cast<int>(world.bag.size())) {
                return false;
            }
            std::swap(world.bag[0], world.bag[static_cast<std::size_t>(slot - 1)]);
            return true;
        }
        case kStorePet: {
            const int slot = byteAt(0);
            what = QStringLiteral("store slot %1").arg(slot);
            if (slot < 1 || slot > static_cast<int>(world.bag.size()) || world.bag.size() <= 1) {
                return false; // the last pet stays with the player
            }
            // Copied before the erase, which destroys the element in the bag.
            Pet pet = world.bag[static_cast<std::size_t>(slot - 1)];
            world.bag.erase(world.bag.begin() + (slot - 1));
            // A stored pet gets a fresh id from the world's counter, and take along and release
            // find it by that id. It goes in at the front, so the pet stored last heads the list.
            pet.id1 = world.nextPetId++;
            world.warehouse.insert(world.warehouse.begin(), pet);
            return true;
        }
        case kTakeAlong:
        case kReleasePet: {
            const auto species = static_cast<std::uint16_t>(ReadU16(p, 2));
            const std::uint32_t id = ReadU32(p, 4);
            const bool take = frame.command == kTakeAlong;
            what = QStringLiteral("%1 stored pet %2/%3")
                       .arg(take ? QStringLiteral("take along") : QStringLiteral("release"))
                       .arg(species)
                       .arg(id, 8, 16, QLatin1Char('0'));
            auto it =
                std::find_if(world.warehouse.begin(), world.warehouse.end(), [&](const Pet& pet) {
                    return pet.id1 == id && pet.species == species;
                });
            // The limit of six pets holds for taking along only; a release works with a full bag
            // too.
            if (it == world.warehouse.end() || (take && world.bag.size() >= 6)) {
                return false;
            }
            if (take) {
                Pet pet = *it;
                // Only the first four skills come along, in line with the positions 1 to 4 that a
                // skill replacement accepts.
                if (pet.skills.size() > 4) {
                    pet.skills.resize(4);
                }
                world.bag.push_back(pet);
            }
            // Last, because the erase invalidates the iterator that the copy above reads from.
            world.warehouse.erase(it);
            return true;
        }
        case kReplaceSkill: {
            const auto species = static_cast<std::uint16_t>(ReadU16(p, 2));
            const int slot = byteAt(4);
            const int position = byteAt(5);
            const auto code = static_cast<std::uint16_t>(ReadU16(p, 6));
            what = QStringLiteral("replace skill %1 of slot %2 by %3")
                       .arg(position)
                       .arg(slot)
                       .arg(code, 4, 16, QLatin1Char('0'));
            // Eight bytes reach to the end of the two-byte code at offset 6.
            if (p.size() < 8 || slot < 1 || slot > static_cast<int>(world.bag.size()) ||
                position < 1 || position > 4) {
                return false;
            }
            Pet& pet = world.bag[static_cast<std::size_t>(slot - 1)];
            // The species must agree with the pet now in that slot, so a request made for another
            // order of the bag is refused unless both pets are of one species.
            if (pet.species != species) {
                return false;
            }
            // A position beyond the present skills appends and leaves no gap: with two skills,
            // position 4 fills the third place.
            if (position <= static_cast<int>(pet.skills.size())) {
                pet.skills[static_cast<std::size_t>(position - 1)] = {code, 20};
            } else {
                pet.skills.push_back({code, 20});
            }
            return true;
        }
        default:
            return false;
        }
    });
    m_log(QStringLiteral("pet action: %1 %2")
              .arg(what, done ? QStringLiteral("done") : QStringLiteral("refused")));
    return One(BuildAck(frame.command, account, done ? 0 : 1));
}

QList<QByteArray> ZoneRules::WarehouseWrites(std::uint32_t account) {
    const QByteArray list = BuildWarehouseList(account, m_state.WorldCopy(account).warehouse);
    const int split = m_state.Options().warehouseSplitAt;
    // A list of exactly the split length stays whole. With a split at 1440, a list of 1441 bytes
    // goes out as 1440 and 1.
    if (split <= 0 || list.size() <= split) {
        return {list};
    }
    // The dispatcher holds a chunk of 1440 bytes or more and joins it with the next one.
    return {list.left(split), list.mid(split)};
}

} // namespace xy::sim::detail
