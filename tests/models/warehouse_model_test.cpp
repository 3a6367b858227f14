// The warehouse model: the rows as listed, the selection the actions read, and removals by the
// pet's first identifier.

#include "models/warehouse_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;

namespace {

std::vector<StoredPetRow> Rows(std::initializer_list<const char*> firstIds) {
    std::vector<StoredPetRow> rows;
    for (const char* id : firstIds) {
        StoredPetRow row;
        row.number = "002";
        row.firstId = id;
        rows.push_back(row);
    }
    return rows;
}

TEST(WarehouseModel, ANewListReplacesTheRowsAndClearsTheSelection) {
    WarehouseModel model;
    QSignalSpy replaced(&model, &WarehouseModel::rowsReplaced);
    model.SetRows(Rows({"A", "B"}));
    model.Select(1);
    ASSERT_TRUE(model.Selected().has_value());
    EXPECT_EQ(model.Selected()->firstId, "B");
    model.SetRows(Rows({"C"}));
    EXPECT_EQ(replaced.count(), 2);
    EXPECT_FALSE(model.Selected().has_value());
    EXPECT_EQ(model.Rows().size(), 1u);
}

TEST(WarehouseModel, ASelectionOutsideTheRowsSelectsNothing) {
    WarehouseModel model;
    model.SetRows(Rows({"A", "B"}));
    for (int index : {-1, 2, 100}) {
        model.Select(0);
        model.Select(index);
        EXPECT_FALSE(model.Selected().has_value()) << index;
        EXPECT_EQ(model.SelectedIndex(), -1) << index;
    }
}

TEST(WarehouseModel, RemovingARowKeepsTheSelectedPet) {
    struct Case {
        const char* removed;
        bool found;
        int index;             // of the removed row
        const char* selection; // "B" was selected; nullptr: nothing selected afterwards
    };
    for (const Case& c : {Case{"A", true, 0, "B"}, Case{"B", true, 1, nullptr},
                          Case{"C", true, 2, "B"}, Case{"X", false, -1, "B"}}) {
        WarehouseModel model;
        model.SetRows(Rows({"A", "B", "C"}));
        model.Select(1);
        QSignalSpy removed(&model, &WarehouseModel::rowRemoved);
        EXPECT_EQ(model.RemoveByFirstId(c.removed), c.found) << c.removed;
        ASSERT_EQ(removed.count(), c.found ? 1 : 0) << c.removed;
        if (c.found) {
            EXPECT_EQ(removed.front().front().toInt(), c.index) << c.removed;
        }
        EXPECT_EQ(model.Rows().size(), c.found ? 2u : 3u) << c.removed;
        if (c.selection == nullptr)
            EXPECT_FALSE(model.Selected().has_value()) << c.removed;
        else
            EXPECT_EQ(model.Selected().value_or(StoredPetRow{}).firstId, c.selection) << c.removed;
    }
}

} // namespace
