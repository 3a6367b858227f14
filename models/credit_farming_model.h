#pragma once

// Credit farming ("刷学分"): the project the player has chosen in the window, the loop's phase,
// the round of the cycle in progress and the totals earned since the program started. The window
// thread writes it; the window shows the round and the totals as they change.
//
//   CreditFarmingModel credit;
//   credit.ChooseProject(2);
//   CreditFarm farm(ctx, log, settings, hooks, &credit.Loop());  // the farm's runner sets it
//   credit.SetRound(1);  // emits roundChanged(1)

#include "game/award_amounts.h"
#include "models/loop_state.h"

#include <QObject>

namespace xy {

class CreditFarmingModel : public QObject {
    Q_OBJECT
public:
    explicit CreditFarmingModel(QObject* parent = nullptr);

    // Window thread. Whether a view shows the project list: farming starts only from one.
    void SetViewOpen(bool open) { m_viewOpen = open; }
    bool ViewOpen() const { return m_viewOpen; }
    // Window thread. The slot of the project list; the blank slot and -1 choose none. Emits
    // projectChosen() on a change.
    void ChooseProject(int slot);
    int Project() const { return m_project; }

    // Window thread; each emits its signal, also when the value is the same (a new cycle starts
    // at round 1 again). The rounds of a cycle are set by the player's start.
    void SetRoundsPerCycle(int rounds);
    void SetRound(int round);
    void SetTotals(const AwardAmounts& totals);
    int RoundsPerCycle() const { return m_roundsPerCycle; }
    int Round() const { return m_round; }
    const AwardAmounts& Totals() const { return m_totals; }

    LoopState& Loop() { return m_loop; }
    const LoopState& Loop() const { return m_loop; }

Q_SIGNALS:
    void projectChosen(int slot);
    void roundsPerCycleChanged(int rounds);
    void roundChanged(int round);
    void totalsChanged();

private:
    bool m_viewOpen = false;
    int m_project = -1;
    int m_roundsPerCycle = 0;
    int m_round = 0;
    AwardAmounts m_totals;
    LoopState m_loop;
};

} // namespace xy
