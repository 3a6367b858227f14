/*
 * Turns battle starts, battle ends and bag lists into rows handed to m_emit. At most one battle is
 * running and one waiting: an end completes its battle at once if an unused list has come since
 * the start, otherwise the battle waits in m_waiting for PetBagListed, the next end, a lost
 * connection or Finish. One list completes at most one battle, which m_lastBagUsed ensures.
 * Complete writes the rows of a finished run, EmitCut the single row of a cut one.
 */
#include "battle_tracker.h"

#include <algorithm>
#include <utility>

namespace xy::stats {

BattleTracker::BattleTracker(LevelNeed need, Emit emit)
    : m_need(std::move(need)), m_emit(std::move(emit)) {}

void BattleTracker::BattlesStarted(const BattleFacts& facts, std::int64_t nowMs) {
    Battle battle{.facts = facts, .timeMs = nowMs};
    if (m_lastBag && !m_lastBag->Empty())
        battle.before = ProgressOf(m_lastBag->Slot(facts.petSlot), facts.petSlot, m_need);
    m_running = battle;
    // A new start clears the mark of an earlier cut, otherwise this battle's own end would be
    // swallowed.
    m_runningCut = false;
    // With four lists seen by now, only a fifth can be the "after"; the fourth is the "before".
    m_listsAtStart = m_lists;
}

void BattleTracker::BattlesFinished(const BattleFacts& facts, std::int64_t nowMs) {
    // The cut row is already out, so this end is dropped; the exchange clears the mark, so only
    // one end is.
    if (std::exchange(m_runningCut, false))
        return;
    // The battle before this one never saw its list.
    if (m_waiting) {
        Complete(*m_waiting);
        m_waiting.reset();
    }
    // An end without a start still gives rows, with an unknown "before".
    Battle battle = m_running.value_or(Battle{});
    m_running.reset();
    battle.facts = facts;
    battle.timeMs = nowMs;
    if (m_lists > m_listsAtStart && !m_lastBagUsed && m_lastBag && !m_lastBag->Empty()) {
        battle.after = ProgressOf(m_lastBag->Slot(facts.petSlot), facts.petSlot, m_need);
        m_lastBagUsed = true;
        Complete(battle);
        return;
    }
    m_waiting = battle;
}

void BattleTracker::PetBagListed(const PetBag& bag, std::int64_t /*nowMs*/) {
    // An empty list is remembered and counted too, but it completes nothing: a waiting battle goes
    // on waiting.
    m_lastBag = bag;
    m_lastBagUsed = false;
    ++m_lists;
    if (!m_waiting || bag.Empty())
        return;
    Battle battle = *m_waiting;
    m_waiting.reset();
    battle.after = ProgressOf(bag.Slot(battle.facts.petSlot), battle.facts.petSlot, m_need);
    m_lastBagUsed = true;
    Complete(battle);
}

void BattleTracker::ConnectionLost(std::int64_t nowMs) {
    // The waiting battle is older than the running one, so its rows go out first.
    Finish();
    if (m_running) {
        Battle cut = *m_running;
        m_running.reset();
        m_runningCut = true;
        cut.timeMs = nowMs;
        EmitCut(cut);
    }
    // m_lists keeps counting, as it is only ever compared with the value saved at a start.
    m_lastBag.reset();
    m_lastBagUsed = false;
}

void BattleTracker::Finish() {
    if (m_waiting)
        Complete(*m_waiting);
    m_waiting.reset();
}

// One row for the run, however many battles it was to hold: only its start is known.
void BattleTracker::EmitCut(const Battle& battle) {
    BattleRow row{.timeMs = battle.timeMs,
                  .kind = battle.facts.kind,
                  .map = battle.facts.map,
                  .monster = battle.facts.monster,
                  .skill = battle.facts.skill,
                  .petSpecies = battle.before ? battle.before->species : 0,
                  .petSlot = battle.facts.petSlot,
                  .cut = true};
    if (battle.before) {
        row.levelBefore = battle.before->level;
        row.experienceBefore = battle.before->experience;
    }
    m_emit(row);
}

void BattleTracker::Complete(Battle battle) {
    const BattleFacts& facts = battle.facts;
    // A count of 0 or less still gives one row.
    const int fought = std::max(1, facts.battles);
    const PetProgress pet = battle.after.value_or(battle.before.value_or(PetProgress{}));
    if (facts.kind == BattleKind::Temple)
        m_emit(TempleRunRow{battle.timeMs, facts.templeMethod, facts.map, fought});
    // Only the run as a whole shows the experience: the last battle of a run carries it.
    for (int i = 1; i <= fought; ++i) {
        BattleRow row{.timeMs = battle.timeMs,
                      .kind = facts.kind,
                      .map = facts.map,
                      .monster = facts.monster,
                      .skill = facts.skill,
                      .petSpecies = pet.species,
                      .petSlot = facts.petSlot};
        // For a run of three, rows 1 and 2 carry no levels and row 3 carries them all, so a sum
        // over the rows counts the gain once.
        if (i == fought) {
            if (battle.before) {
                row.levelBefore = battle.before->level;
                row.experienceBefore = battle.before->experience;
            }
            if (battle.after) {
                row.levelAfter = battle.after->level;
                row.experienceAfter = battle.after->experience;
                row.toGoAfter = battle.after->toGo;
            }
            if (battle.before && battle.after)
                row.experienceGained = ExperienceGained(*battle.before, *battle.after, m_need);
        }
        m_emit(row);
    }
    // Needs only the levels, so a level-up is reported even when the experience is unknown. Going
    // from 12 to 15 gives one row, not three.
    if (battle.before && battle.after && battle.before->species == battle.after->species &&
        battle.before->level && battle.after->level && *battle.after->level > *battle.before->level)
        m_emit(LevelUpRow{battle.timeMs, battle.after->species, facts.petSlot,
                          *battle.before->level, *battle.after->level});
}

} // namespace xy::stats
