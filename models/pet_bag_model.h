#pragma once

// The pet bag as the server last listed it, the slot the detail view shows and the skills that
// slot's pet may learn instead. The bag and the slots stay in the run's RunContext (the workers
// read pet 1 from a copy there); this model is the one way the window thread changes them and
// tells the views that they did.

#include "game/run_context.h"
#include "game/skill_candidate_packets.h"

#include <QObject>

#include <vector>

namespace xy {

class PetBagModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 6;

    explicit PetBagModel(RunContext& ctx, QObject* parent = nullptr);

    // Any thread: a copy under the record's lock.
    PetBag Bag() const { return m_ctx.petBag.Get(); }
    // The slot the detail view shows, 1 … 6 (1 before any was chosen).
    int SelectedSlot() const;
    // The slot the pet actions act on: 0 until a detail view has been shown once.
    int ActionSlot() const { return m_ctx.actionSlot.load(); }

    // Window thread. A new list replaces the whole bag.
    void SetBag(PetBag bag);
    // The pictures of the listed pets, slot 1 first; extra pictures are ignored.
    void SetPictures(const std::vector<QByteArray>& pictures);
    // The detail view shows this slot and the actions act on it; out-of-range slots are ignored.
    void ShowDetailsOf(int slot);

    // Window thread: the skill candidates of the detail view's pet, in the order of the reply.
    const std::vector<SkillCandidate>& Candidates() const { return m_candidates; }
    // The code of candidate row 0 …; empty outside the rows.
    Text CandidateCode(int row) const;
    void SetCandidates(std::vector<SkillCandidate> candidates);

Q_SIGNALS:
    void bagChanged();
    void picturesChanged();
    void detailSlotChanged(int slot);

private:
    RunContext& m_ctx;
    std::vector<SkillCandidate> m_candidates;
};

} // namespace xy
