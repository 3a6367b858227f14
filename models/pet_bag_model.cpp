/*
 * Changes the bag and slots held in the shared RunContext and signals after each such write, so a
 * directly connected view already reads the new state. Candidates are kept here and replaced
 * without a signal.
 */
#include "pet_bag_model.h"

namespace xy {

PetBagModel::PetBagModel(RunContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {}

int PetBagModel::SelectedSlot() const {
    // An unset or out-of-range slot reads as 1; the stored value stays as it is.
    const int slot = m_ctx.selectedSlot.load();
    return slot >= 1 && slot <= kSlots ? slot : 1;
}

void PetBagModel::SetBag(PetBag bag) {
    m_ctx.petBag.Set(std::move(bag));
    Q_EMIT bagChanged();
}

void PetBagModel::SetPictures(const std::vector<QByteArray>& pictures) {
    m_ctx.petBag.Update([&](PetBag& current) {
        // Stops at the shorter list: two pictures for four pets change the first two and leave the
        // others' pictures alone.
        for (std::size_t i = 0; i < pictures.size() && i < current.pets.size(); ++i)
            current.pets[i].picture = pictures[i];
    });
    Q_EMIT picturesChanged();
}

void PetBagModel::ShowDetailsOf(int slot) {
    if (slot < 1 || slot > kSlots)
        return;
    m_ctx.selectedSlot.store(slot);
    m_ctx.actionSlot.store(slot);
    Q_EMIT detailSlotChanged(slot);
}

Text PetBagModel::CandidateCode(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_candidates.size())
        return {};
    return m_candidates[static_cast<std::size_t>(row)].code;
}

void PetBagModel::SetCandidates(std::vector<SkillCandidate> candidates) {
    m_candidates = std::move(candidates);
}

} // namespace xy
