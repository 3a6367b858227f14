// The zone rules of a wild battle: the battle requests, actions and the won battle's experience.

#include "sim/zone_rules.h"

#include "sim/messages.h"
#include "sim/state.h"

#include <algorithm>

namespace xy::sim::detail {

// Runs a wild battle as a small state machine kept in the session: a battle request opens it,
// actions add fighters or count skill actions, and the action that reaches the configured count
// ends it. Out of battle, actions and turns are still acknowledged, but with 1 as the last
// argument of BuildAck. An unlisted command gets an empty Outgoing.
Outgoing ZoneRules::Battle(ZoneSession& session, const ZoneFrame& frame) {
    const std::uint32_t account = session.account;
    switch (frame.command) {
    case kPreBattleAll:
    case kPreBattlePerPet:
        return One(BuildAck(frame.command, account));
    case kBattleRequest: {
        // The species is read from byte 1 as 32 bits and cut to the low 16. ReadU32 gives 0 for a
        // payload shorter than 5 bytes, so such a request starts a battle against species 0.
        const auto species = static_cast<std::uint16_t>(ReadU32(frame.payload, 1));
        // Tested before any session field changes, so a refused request leaves inBattle and the
        // counters as they were.
        if (m_state.OveruseOrCount(account, Clock::now())) {
            m_log(QStringLiteral("zone %1: battle against %2 refused: over-use")
                      .arg(session.connection)
                      .arg(species));
            return One(BuildOveruseNotice(account));
        }
        session.inBattle = true;
        session.skillActions = 0;
        // Positions count from 1, so the first pet of the bag fights from the start; actions of
        // kind 2 add others.
        session.fighters = {1};
        session.opponent = species;
        m_log(QStringLiteral("zone %1: battle against %2 begins")
                  .arg(session.connection)
                  .arg(species));
        return One(BuildBattleStart(account, species));
    }
    case kBattleFollowUp:
    case kTurn:
        return One(BuildAck(frame.command, account, session.inBattle ? 0 : 1));
    case kBattleAction: {
        if (!session.inBattle) {
            return One(BuildAck(frame.command, account, 1));
        }
        // An empty payload gives kind 0, which is acknowledged and has no other effect.
        const int kind = frame.payload.isEmpty() ? 0 : static_cast<unsigned char>(frame.payload[0]);
        const int operand = static_cast<int>(ReadU16(frame.payload, 4));
        Outgoing out;
        out.writes.append(BuildAck(frame.command, account));
        if (kind == 2) {
            if (operand >= 1 && operand <= 6) {
                session.fighters.insert(operand);
            }
            return out;
        }
        if (kind != 1) {
            return out;
        }
        // With skillActionsPerBattle at 3, the first two skill actions return just the
        // acknowledgement and the third goes on to the win. A setting of 0 or less counts as 1.
        if (++session.skillActions < std::max(1, m_state.Options().skillActionsPerBattle)) {
            return out;
        }
        // The battle is won: every pet that fought gains experience, a fixed amount or a share of
        // what its level needs.
        const SimulatorOptions& options = m_state.Options();
        // Clamped before the cast, because a negative setting would wrap to a huge unsigned gain.
        const auto fixedGain = static_cast<std::uint32_t>(std::max(0, options.experiencePerBattle));
        auto gainOf = [&](const Pet& pet) {
            return options.battlesPerLevel > 0
                       ? BattleExperience(pet.level, options.battlesPerLevel)
                       : fixedGain;
        };
        // Stays the reported gain if no fighter's position exists in the bag.
        std::uint32_t gain = fixedGain;
        m_state.WithWorld(account, [&](World& world) {
            bool first = true;
            for (int position : session.fighters) {
                // Fighters may name positions up to 6 while the bag holds fewer: with {1, 4} and
                // three pets, just the first gains.
                if (position <= static_cast<int>(world.bag.size())) {
                    Pet& pet = world.bag[static_cast<std::size_t>(position - 1)];
                    const std::uint32_t petGain = gainOf(pet);
                    if (first)
                        gain = petGain; // the battle-over notice names the first fighter's
                    first = false;
                    GainExperience(pet, petGain);
                }
            }
            return 0;
        });
        session.inBattle = false;
        m_log(QStringLiteral("zone %1: battle against %2 won after %3 skill actions")
                  .arg(session.connection)
                  .arg(session.opponent)
                  .arg(session.skillActions));
        // Runs before the answer is returned, so whatever it does to the connection must wait
        // until the caller has queued these writes; Core defers its drop for that reason.
        m_battleEnded(session);
        out.writes.append(BuildBattleOver(account, true, gain));
        return out;
    }
    default:
        return {};
    }
}

} // namespace xy::sim::detail
