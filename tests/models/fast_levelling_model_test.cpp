// The temple methods' model: the chosen method follows its window's life.

#include "models/fast_levelling_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;

namespace {

TEST(FastLevellingModel, AnOpenedViewChoosesItsBlankItemAndAClosedOneNothing) {
    FastLevellingModel model;
    EXPECT_EQ(model.Method(), -1);
    EXPECT_FALSE(model.ViewOpen());
    QSignalSpy chosen(&model, &FastLevellingModel::methodChosen);
    // The second argument is the index of the blank item, which becomes the method on opening.
    model.SetViewOpen(true, 4);
    EXPECT_TRUE(model.ViewOpen());
    EXPECT_EQ(model.Method(), 4);
    model.ChooseMethod(2);
    model.ChooseMethod(2);
    EXPECT_EQ(model.Method(), 2);
    // On closing, the index passed is not taken over: the method returns to -1 although 4 is
    // given.
    model.SetViewOpen(false, 4);
    EXPECT_FALSE(model.ViewOpen());
    EXPECT_EQ(model.Method(), -1);
    // The three are 4 on opening, 2 once despite being chosen twice, and -1 on closing.
    EXPECT_EQ(chosen.count(), 3);
    EXPECT_TRUE(model.Loop().IsIdle());
}

} // namespace
