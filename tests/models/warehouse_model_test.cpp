// The warehouse model: the rows as listed, the selection the actions read, and removals by the
// pet's first identifier.

#include "models/warehouse_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;

namespace {

// All rows share one number, so only the first identifier can tell them apart in the tests below.
std::vector<StoredPetRow> Rows(const std::vector<const char*>& firstIds) {
    std::vector<StoredPetRow> rows;
    for (const char* id : firstIds) {
        StoredPetRow row;
        row.number = "002";
        row.firstId = id;
        rows.push_back(row);
    }
    return rows;
}

// The selection is held by first identifier and not by index. With B selected at 1, the new order
// B, C, A moves the index to 0 but keeps the pet.
TEST(WarehouseModel, ANewListKeepsTheSelectedPetWhileItHoldsIt) {
    struct Case {
        const char* what;
        std::vector<const char*> next;
        const char* selection; // "B" was selected; nullptr: nothing selected afterwards
        int index;
    };
    for (const Case& c :
         {Case{"same list", {"A", "B"}, "B", 1}, Case{"another order", {"B", "C", "A"}, "B", 0},
          Case{"without the pet", {"C"}, nullptr, -1}, Case{"empty", {}, nullptr, -1}}) {
        WarehouseModel model;
        model.SetRows(Rows({"A", "B"}));
        model.Select("B");
        ASSERT_EQ(model.SelectedIndex(), 1) << c.what;
        // Both spies start after the first list and selection are in place, so they count only
        // what the second SetRows sends.
        QSignalSpy replaced(&model, &WarehouseModel::rowsReplaced);
        QSignalSpy selection(&model, &WarehouseModel::selectionChanged);
        model.SetRows(Rows(c.next));
        EXPECT_EQ(replaced.count(), 1) << c.what;
        // Signalled only when the selection is lost. A pet that merely moved sends nothing, so a
        // view that shows the index has to read it again on rowsReplaced.
        EXPECT_EQ(selection.count(), c.selection == nullptr ? 1 : 0) << c.what;
        EXPECT_EQ(model.Rows().size(), c.next.size()) << c.what;
        EXPECT_EQ(model.SelectedIndex(), c.index) << c.what;
        EXPECT_EQ(model.SelectedFirstId(), c.selection == nullptr ? "" : c.selection) << c.what;
        EXPECT_EQ(model.Selected().has_value(), c.selection != nullptr) << c.what;
    }
}

TEST(WarehouseModel, APetThatNoRowHoldsSelectsNothing) {
    WarehouseModel model;
    model.SetRows(Rows({"A", "B"}));
    // An empty identifier, an unknown one and one that differs only in case all match no row.
    for (const char* firstId : {"", "X", "a"}) {
        // Selecting a listed pet first makes each pass a real change from A to nothing, which is
        // the one signal expected.
        model.Select("A");
        QSignalSpy selection(&model, &WarehouseModel::selectionChanged);
        model.Select(firstId);
        EXPECT_EQ(selection.count(), 1) << firstId;
        EXPECT_FALSE(model.Selected().has_value()) << firstId;
        EXPECT_EQ(model.SelectedIndex(), -1) << firstId;
    }
}

TEST(WarehouseModel, RemovingARowKeepsTheSelectedPetAndSelectsNoOtherInPlaceOfIt) {
    struct Case {
        const char* removed;
        bool found;
        int index;             // of the removed row
        const char* selection; // "B" was selected; nullptr: nothing selected afterwards
        int selectedIndex;
    };
    // Removing A shifts B from index 1 to 0, and removing C leaves it at 1, both without a
    // selection signal. Removing B itself clears the selection instead of passing it to C, which
    // moves into its place. The unknown X changes nothing.
    for (const Case& c : {Case{"A", true, 0, "B", 0}, Case{"B", true, 1, nullptr, -1},
                          Case{"C", true, 2, "B", 1}, Case{"X", false, -1, "B", 1}}) {
        WarehouseModel model;
        model.SetRows(Rows({"A", "B", "C"}));
        model.Select("B");
        QSignalSpy removed(&model, &WarehouseModel::rowRemoved);
        QSignalSpy selection(&model, &WarehouseModel::selectionChanged);
        EXPECT_EQ(model.RemoveByFirstId(c.removed), c.found) << c.removed;
        // Fatal, because front() below needs a recorded signal.
        ASSERT_EQ(removed.count(), c.found ? 1 : 0) << c.removed;
        if (c.found) {
            // The signal carries the index the row had before removal: 2 for C, although only rows
            // 0 and 1 remain.
            EXPECT_EQ(removed.front().front().toInt(), c.index) << c.removed;
        }
        EXPECT_EQ(selection.count(), c.selection == nullptr ? 1 : 0) << c.removed;
        EXPECT_EQ(model.Rows().size(), c.found ? 2u : 3u) << c.removed;
        EXPECT_EQ(model.SelectedIndex(), c.selectedIndex) << c.removed;
        if (c.selection == nullptr)
            EXPECT_FALSE(model.Selected().has_value()) << c.removed;
        else
            EXPECT_EQ(model.Selected().value_or(StoredPetRow{}).firstId, c.selection) << c.removed;
    }
}

} // namespace
