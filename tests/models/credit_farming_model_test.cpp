// The credit farming model: the project the window's list has chosen, and the round and totals
// that its views follow.

#include "models/credit_farming_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;

namespace {

TEST(CreditFarmingModel, StartsWithNoProjectIdleAndNothingEarned) {
    const CreditFarmingModel model;
    // -1 means no project is chosen, whereas the rounds and the scale begin at 0.
    EXPECT_EQ(model.Project(), -1);
    EXPECT_FALSE(model.ViewOpen());
    EXPECT_TRUE(model.Loop().IsIdle());
    EXPECT_EQ(model.RoundsPerCycle(), 0);
    EXPECT_EQ(model.Round(), 0);
    EXPECT_EQ(model.Totals(), AwardAmounts{});
}

TEST(CreditFarmingModel, AChangedProjectTellsItsViewsOnce) {
    CreditFarmingModel model;
    QSignalSpy chosen(&model, &CreditFarmingModel::projectChosen);
    model.ChooseProject(2);
    // Choosing the project already held sends no signal, so the choices 2, 2, 3 give two signals,
    // carrying 2 and then 3.
    model.ChooseProject(2);
    model.ChooseProject(3);
    // Asserted rather than expected, because at(1) below would read past the end of the spy's list
    // if fewer signals had come.
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 3);
}

TEST(CreditFarmingModel, EveryRoundAndEveryTotalIsTold) {
    CreditFarmingModel model;
    QSignalSpy scale(&model, &CreditFarmingModel::roundsPerCycleChanged);
    QSignalSpy rounds(&model, &CreditFarmingModel::roundChanged);
    QSignalSpy totals(&model, &CreditFarmingModel::totalsChanged);
    model.ChooseProject(2);
    model.SetRoundsPerCycle(38);
    // Unlike ChooseProject, these setters signal even when the value stays the same: 38 set twice
    // counts as two, and so does round 1 below. A view can therefore take each signal as a fresh
    // start, not as a difference.
    model.SetRoundsPerCycle(38);
    model.SetRound(1);
    model.SetRound(1);
    const AwardAmounts earned{.money = 50, .credits = 2, .stamina = 3, .intellect = 0, .charm = 0};
    model.SetTotals(earned);
    EXPECT_EQ(model.Project(), 2);
    EXPECT_EQ(model.RoundsPerCycle(), 38);
    EXPECT_EQ(scale.count(), 2) << "every start sets it";
    EXPECT_EQ(rounds.count(), 2) << "a new cycle starts at round 1 again";
    EXPECT_EQ(totals.count(), 1);
    EXPECT_EQ(model.Totals(), earned);
}

} // namespace
