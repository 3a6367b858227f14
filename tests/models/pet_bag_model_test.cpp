// The pet bag model: the bag the workers read, the pictures added to it and the detail slot.

#include "models/pet_bag_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;

namespace {

// Only the numbers are set. The count is a field of its own and has to be brought in line with the
// list by hand.
PetBag BagOf(std::initializer_list<const char*> numbers) {
    PetBag bag;
    for (const char* number : numbers) {
        PetRecord pet;
        pet.number = number;
        bag.pets.push_back(pet);
    }
    bag.count = static_cast<int>(bag.pets.size());
    return bag;
}

TEST(PetBagModel, ANewListReplacesTheBagTheWorkersRead) {
    RunContext ctx;
    PetBagModel model(ctx);
    QSignalSpy changed(&model, &PetBagModel::bagChanged);
    model.SetBag(BagOf({"002", "238"}));
    EXPECT_EQ(changed.count(), 1);
    // Slots count from 1, so slot 2 is the second pet. Reading through the context shows that the
    // model stores the bag where the workers look, not only in itself.
    EXPECT_EQ(ctx.petBag.Get().Slot(2).number, "238");
    model.SetBag(BagOf({"989"}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model.Bag().pets.size(), 1u);
    EXPECT_EQ(ctx.petBag.Get().Slot(1).number, "989");
}

TEST(PetBagModel, PicturesGoToTheListedPetsOnly) {
    RunContext ctx;
    PetBagModel model(ctx);
    model.SetBag(BagOf({"002", "238"}));
    QSignalSpy changed(&model, &PetBagModel::picturesChanged);
    // One picture more than there are pets: the third is dropped and must not add a pet to the
    // bag.
    model.SetPictures({"one", "two", "three"});
    EXPECT_EQ(changed.count(), 1);
    const PetBag bag = model.Bag();
    ASSERT_EQ(bag.pets.size(), 2u);
    EXPECT_EQ(bag.pets[0].picture, "one");
    EXPECT_EQ(bag.pets[1].picture, "two");
}

TEST(PetBagModel, TheDetailSlotIsAlsoTheActionSlot) {
    struct Case {
        int slot;
        // A refused slot leaves the starting values, which differ: slot 1 is selected, but the
        // action slot is 0 until details have been shown.
        int selected; // afterwards
        int action;
        int signals;
    };
    // 3 and 6 are taken, while 0, 7 and -1 lie just outside the six slots and change nothing,
    // without a signal.
    for (const Case& c : {Case{3, 3, 3, 1}, Case{6, 6, 6, 1}, Case{0, 1, 0, 0}, Case{7, 1, 0, 0},
                          Case{-1, 1, 0, 0}}) {
        RunContext ctx;
        PetBagModel model(ctx);
        EXPECT_EQ(model.SelectedSlot(), 1) << "before any";
        EXPECT_EQ(model.ActionSlot(), 0) << "before any";
        QSignalSpy shown(&model, &PetBagModel::detailSlotChanged);
        model.ShowDetailsOf(c.slot);
        EXPECT_EQ(model.SelectedSlot(), c.selected) << c.slot;
        EXPECT_EQ(model.ActionSlot(), c.action) << c.slot;
        // The workers' copy in the context has to follow the model's value, or an action would go
        // to another pet than the one shown.
        EXPECT_EQ(ctx.actionSlot.load(), c.action) << c.slot;
        EXPECT_EQ(shown.count(), c.signals) << c.slot;
    }
}

TEST(PetBagModel, ACandidateRowGivesItsCode) {
    RunContext ctx;
    PetBagModel model(ctx);
    model.SetCandidates({SkillCandidate{"0002", "a"}, SkillCandidate{"00A1", "b"}});
    struct Case {
        int row;
        Text code;
    };
    // Rows count from 0, unlike slots, and a row outside the list gives an empty code.
    for (const Case& c : {Case{0, "0002"}, Case{1, "00A1"}, Case{2, ""}, Case{-1, ""}})
        EXPECT_EQ(model.CandidateCode(c.row), c.code) << c.row;
}

} // namespace
