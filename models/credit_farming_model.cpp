/*
 * Stores the credit loop's choice and progress; each setter here stores before it emits, so a slot
 * reading the model back sees the new value.
 */
#include "credit_farming_model.h"

#include <utility>

namespace xy {

CreditFarmingModel::CreditFarmingModel(QObject* parent) : QObject(parent) {}

void CreditFarmingModel::ChooseProject(int slot) {
    // From -1, choosing 2 emits; choosing 2 again does not.
    if (std::exchange(m_project, slot) != slot)
        Q_EMIT projectChosen(slot);
}

void CreditFarmingModel::SetRoundsPerCycle(int rounds) {
    m_roundsPerCycle = rounds;
    Q_EMIT roundsPerCycleChanged(rounds);
}

void CreditFarmingModel::SetRound(int round) {
    m_round = round;
    Q_EMIT roundChanged(round);
}

void CreditFarmingModel::SetTotals(const AwardAmounts& totals) {
    m_totals = totals;
    Q_EMIT totalsChanged();
}

} // namespace xy
