// The warehouse window as the player uses it: a row chosen with the mouse on the list view, the
// menu's actions on it, and the pet each action sends, seen on the simulator's record. The row the
// view highlights and the pet an action takes are always the same.

#include "warehouse_fixture.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::warehouse_test;

namespace {

class WarehouseSelection : public WarehouseOnSimulator {
protected:
    void SetUp() override {
        WarehouseOnSimulator::SetUp();
        // The pause before the take-along request is of no interest here.
        SetTimeScale(0.2);
    }

    QPoint RowCentre(int row) const {
        return Rows()->visualItemRect(Rows()->topLevelItem(row)).center();
    }
    void LeftClick(int row) {
        QTest::mouseClick(Rows()->viewport(), Qt::LeftButton, {}, RowCentre(row));
    }
    // The right button on a row brings up the menu.
    void RightPress(int row) {
        QTest::mousePress(Rows()->viewport(), Qt::RightButton, {}, RowCentre(row));
        ASSERT_TRUE(Warehouse()->Menu()->isVisible());
    }
    // A click on the item of the menu that is up.
    void Choose(const char* item) {
        QMenu* menu = Warehouse()->Menu();
        ASSERT_TRUE(menu->isVisible());
        QAction* action = Warehouse()->MenuItem(QString::fromUtf8(item));
        ASSERT_NE(action, nullptr);
        // The mouse comes to the item before it clicks, as a hand's does.
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        ASSERT_FALSE(menu->isVisible()) << item;
    }

    // The first identifier of the pet the highlighted row shows; empty without one.
    std::string Highlighted() const {
        const int row = Rows()->SelectedRow();
        return row < 0 ? std::string() : Rows()->Cell(row, 4).toStdString();
    }
    static std::string IdOf(const sim::Pet& pet) {
        return QStringLiteral("%1").arg(pet.id1, 8, 16, QLatin1Char('0')).toUpper().toStdString();
    }

    // The payloads of the releases and take-alongs the client sent, in order.
    std::vector<QByteArray> Actions() {
        std::vector<QByteArray> sent;
        for (const sim::ZoneFrame& frame : FramesUntilMarker())
            if (frame.command == kReleasePet || frame.command == kTakeAlong)
                sent.push_back(frame.payload);
        return sent;
    }
    static QByteArray Released(const sim::Pet& pet) {
        return QByteArray::fromHex("0000") + Address(pet);
    }
    static QByteArray TakenAlong(const sim::Pet& pet) {
        return QByteArray::fromHex("0000") + Address(pet) + QByteArray::fromHex("00");
    }

    void OpenWithFourPets() {
        Start({.warehousePets = 4});
        OpenWarehouse(4);
        stored = simulator->WorldState().warehouse;
        ASSERT_EQ(stored.size(), 4u);
    }

    std::vector<sim::Pet> stored;
};

TEST_F(WarehouseSelection, AfterAReleaseTheNextActionTakesTheRowThePlayerChoosesNext) {
    OpenWithFourPets();
    LeftClick(0);
    EXPECT_EQ(Highlighted(), IdOf(stored[0]));
    RightPress(0);
    Choose("放生");
    ASSERT_EQ(Rows()->RowCount(), 3);
    // No other pet is chosen in place of the one released.
    EXPECT_EQ(Highlighted(), "");
    EXPECT_TRUE(Rows()->selectedItems().isEmpty());

    RightPress(0);
    ASSERT_EQ(Highlighted(), IdOf(stored[1]));
    Choose("带走");
    ASSERT_TRUE(simulator->WaitForFrameCount(kTakeAlong, 1, kWait));
    EXPECT_EQ(Actions(), (std::vector{Released(stored[0]), TakenAlong(stored[1])}));
    EXPECT_EQ(Rows()->RowCount(), 2);
}

TEST_F(WarehouseSelection, TwoReleasesInARowTakeTheTwoPetsChosen) {
    OpenWithFourPets();
    RightPress(1);
    ASSERT_EQ(Highlighted(), IdOf(stored[1]));
    Choose("放生");
    RightPress(1);
    ASSERT_EQ(Highlighted(), IdOf(stored[2]));
    Choose("放生");
    // With nothing chosen since, the menu brought up below the rows releases nothing more.
    const QPoint belowTheRows(5, Rows()->viewport()->height() - 5);
    ASSERT_EQ(Rows()->itemAt(belowTheRows), nullptr);
    QTest::mousePress(Rows()->viewport(), Qt::RightButton, {}, belowTheRows);
    Choose("放生");

    EXPECT_EQ(Actions(), (std::vector{Released(stored[1]), Released(stored[2])}));
    ASSERT_EQ(Rows()->RowCount(), 2);
    EXPECT_EQ(Rows()->Cell(0, 4).toStdString(), IdOf(stored[0]));
    EXPECT_EQ(Rows()->Cell(1, 4).toStdString(), IdOf(stored[3]));
    const sim::World world = simulator->WorldState();
    EXPECT_EQ(world.warehouse.size(), 2u);
    EXPECT_EQ(Find(world.warehouse, stored[1]), world.warehouse.end());
    EXPECT_EQ(Find(world.warehouse, stored[2]), world.warehouse.end());
}

// The menu is up on the third pet when a new list comes (the bag's "入库" asks for one): in it the
// pet has moved up a row, or is gone.
struct NewListCase {
    const char* what;
    std::size_t leaves; // the stored pet that leaves the world before the new list
    int chosenRow;      // where the chosen pet shows in the new list, -1: nowhere
};

void PrintTo(const NewListCase& c, std::ostream* os) {
    *os << c.what;
}

class NewListBetween : public WarehouseSelection,
                       public testing::WithParamInterface<NewListCase> {};

TEST_P(NewListBetween, TheActionTakesTheHighlightedPetOrNone) {
    const NewListCase& c = GetParam();
    OpenWithFourPets();
    const sim::Pet chosen = stored[2];
    RightPress(2);
    ASSERT_EQ(Highlighted(), IdOf(chosen));

    sim::World world = simulator->WorldState();
    world.warehouse.erase(world.warehouse.begin() + static_cast<std::ptrdiff_t>(c.leaves));
    simulator->SetWorld(world);
    RequestWarehouseList(ctx.sender);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows()->RowCount() == 3; }, kWait));
    EXPECT_EQ(Rows()->SelectedRow(), c.chosenRow);
    EXPECT_EQ(Highlighted(), c.chosenRow < 0 ? std::string() : IdOf(chosen));

    Choose("带走");
    if (c.chosenRow >= 0) {
        ASSERT_TRUE(simulator->WaitForFrameCount(kTakeAlong, 1, kWait));
        EXPECT_EQ(Actions(), std::vector{TakenAlong(chosen)});
        EXPECT_EQ(Rows()->RowCount(), 2);
    } else {
        EXPECT_EQ(Actions(), std::vector<QByteArray>{});
        EXPECT_EQ(Rows()->RowCount(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, NewListBetween,
                         testing::Values(NewListCase{"a pet above it gone", 0, 1},
                                         NewListCase{"the chosen pet gone", 2, -1}));

} // namespace
