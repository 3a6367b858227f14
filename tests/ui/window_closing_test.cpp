// The close rules of the tool windows and the map window's button.

#include "window_behaviour_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xy::ui;
using xy::ui::test::MemoryPositions;
using namespace xy::ui::behaviour_test;

namespace {

// ---- close requests -------------------------------------------------------------------------

TEST_F(WindowBehaviour, PetBagCloseOnlyHidesIt) {
    auto* bag = static_cast<PetBagWindow*>(windows->Open(WindowKind::PetBag));
    // QPointer turns null when its object is deleted, so the check after DeliverDeletes tells a
    // window that was only hidden from one queued for deletion.
    QPointer<PetBagWindow> guard(bag);
    // QWidget::close() returns false when the window refuses the request, so false here is the
    // expected outcome.
    EXPECT_FALSE(bag->close());
    DeliverDeletes();
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(windows->PetBag(), bag);
    EXPECT_TRUE(bag->isHidden());
    EXPECT_EQ(positions.WritesOf(5), 0) << "5.ini is written when the window is destroyed";
}

TEST_F(WindowBehaviour, PetBagWritesItsPositionWhenDestroyed) {
    ClientWindow* bag = windows->Open(WindowKind::PetBag);
    bag->move(123, 45);
    // Resetting the registry destroys the bag, which leaves the raw pointer dangling, so from here
    // on only the stored numbers may be read.
    windows.reset(); // the program ends
    EXPECT_EQ(positions.values[5], 123);
    EXPECT_EQ(positions.values[6], 45);
}

TEST_F(WindowBehaviour, CreditCloseWritesItsPositionAndHidesWhileFarming) {
    auto* credit = static_cast<CreditWindow*>(windows->Open(WindowKind::Credit));
    credit->move(31, 32);
    // Running makes the credit window refuse to close, yet it still stores its position on each
    // refusal, unlike the pet bag.
    credit->SetRunning(true);
    EXPECT_FALSE(credit->close());
    EXPECT_TRUE(credit->isHidden());
    EXPECT_EQ(windows->Credit(), credit) << "farming goes on";
    EXPECT_EQ(positions.values[7], 31);
    EXPECT_EQ(positions.values[8], 32);

    credit->show();
    credit->move(41, 42);
    EXPECT_FALSE(credit->close());
    // The first request stored 31, 32 and this one stores 41, 42. The count shows that a second
    // refusal writes again instead of relying on the first.
    EXPECT_EQ(positions.WritesOf(7), 2) << "written on every close request";
    EXPECT_EQ(positions.values[7], 41);

    QPointer<CreditWindow> guard(credit);
    credit->SetRunning(false);
    credit->show();
    EXPECT_TRUE(credit->close());
    // The registry forgets the window as soon as the close is accepted, while the object itself is
    // only checked to be gone after DeliverDeletes.
    EXPECT_EQ(windows->Credit(), nullptr) << "idle: the window closes";
    EXPECT_EQ(positions.WritesOf(7), 3);
    DeliverDeletes();
    EXPECT_TRUE(guard.isNull());
    // The accepted close was the third write. The destructor must not add a fourth.
    EXPECT_EQ(positions.WritesOf(7), 3) << "not written again when destroyed";

    // Opening it again creates it afresh, with its design-time captions.
    auto* again = static_cast<CreditWindow*>(windows->Open(WindowKind::Credit));
    EXPECT_EQ(again->StartButton()->text(), u"开   始"_s);
    // The third close stored 41, 42, as the window had not moved since, and the fresh window reads
    // them back.
    EXPECT_EQ(again->pos(), QPoint(41, 42));
}

TEST_F(WindowBehaviour, CreditChecksTheThreeSpaceCaption) {
    auto* credit = static_cast<CreditWindow*>(windows->Open(WindowKind::Credit));
    // Only the credit window's own stop text may count as running. Any other caption, even another
    // window's stop text, must let the close through.
    credit->StartButton()->setText(captions::Stop4()); // not the credit window's caption
    EXPECT_TRUE(credit->close());
}

TEST_F(WindowBehaviour, WildBattleHidesWhileRunningAndWritesItsPositionWhenClosed) {
    auto* wild = static_cast<WildBattleWindow*>(windows->Open(WindowKind::WildBattle));
    wild->move(11, 12);
    wild->SetRunning(true);
    EXPECT_FALSE(wild->close());
    EXPECT_TRUE(wild->isHidden());
    EXPECT_EQ(windows->WildBattle(), wild);
    // A refused close writes nothing here, whereas the credit window writes even then. The
    // position waits for the accepted close below.
    EXPECT_EQ(positions.WritesOf(11), 0);

    wild->SetRunning(false);
    EXPECT_TRUE(wild->close());
    EXPECT_EQ(windows->WildBattle(), nullptr);
    // The key and the coordinate happen to be equal: key 11 holds the left value 11 and key 12 the
    // top value 12.
    EXPECT_EQ(positions.values[11], 11);
    EXPECT_EQ(positions.values[12], 12);
}

TEST_F(WindowBehaviour, FastLevellingHidesWhileRunning) {
    auto* fast = static_cast<FastLevellingWindow*>(windows->Open(WindowKind::FastLevelling));
    fast->SetRunning(true);
    EXPECT_FALSE(fast->close());
    EXPECT_TRUE(fast->isHidden());
    EXPECT_EQ(windows->FastLevelling(), fast);
    // Idle after a stop ("开   始") or as designed ("开    始"): it closes, keeping no position.
    fast->SetRunning(false);
    EXPECT_EQ(fast->StartButton()->text(), u"开   始"_s);
    EXPECT_TRUE(fast->close());
    EXPECT_EQ(windows->FastLevelling(), nullptr);
    // This looks at the writes of every key, so a position stored under a wrong number would fail
    // too.
    EXPECT_TRUE(positions.writes.empty());
    auto* again = static_cast<FastLevellingWindow*>(windows->Open(WindowKind::FastLevelling));
    // A stop leaves three spaces in the caption and a fresh window has four. Both must count as
    // idle, so a rule that knew only one of them would fail one of the two closes in this test.
    EXPECT_EQ(again->StartButton()->text(), u"开    始"_s);
    EXPECT_TRUE(again->close());
}

TEST_F(WindowBehaviour, WarehouseWritesItsPositionWhenClosed) {
    ClientWindow* warehouse = windows->Open(WindowKind::Warehouse);
    // A negative left is a valid position and must be stored unchanged, not clamped to 0.
    warehouse->move(-3, 7);
    QSignalSpy destroyed(windows.get(), &WindowRegistry::windowAboutToBeDestroyed);
    EXPECT_TRUE(warehouse->close());
    EXPECT_EQ(windows->Warehouse(), nullptr);
    EXPECT_EQ(positions.values[9], -3);
    EXPECT_EQ(positions.values[10], 7);
    // One close must announce the destruction once, so that listeners do not clean up twice.
    ASSERT_EQ(destroyed.count(), 1);
    EXPECT_EQ(destroyed.at(0).at(0).value<WindowKind>(), WindowKind::Warehouse);
}

// ---- the map window's button -----------------------------------------------------

TEST_F(WindowBehaviour, MapButtonOpensHidesAndShowsTheMapWindow) {
    MainWindow* main = OpenMain();
    QPushButton* button = main->MapButton();
    button->click();
    EXPECT_EQ(button->text(), u"关闭地图"_s);
    MapWindow* map = windows->Map();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    // This text marks the window. A recreated map would have lost it, so finding it after the
    // third press proves that the lists survived hiding.
    map->RegionList()->SetSlotText(0, u"序号：72 | 地图：竞技场大厅"_s);
    map->move(60, 70);

    button->click();
    EXPECT_EQ(button->text(), u"打开地图"_s);
    EXPECT_TRUE(map->isHidden());
    // Hiding through the button stores the position as well, although the window is not closed.
    EXPECT_EQ(positions.values[3], 60);
    EXPECT_EQ(positions.values[4], 70);

    button->click();
    EXPECT_EQ(button->text(), u"关闭地图"_s);
    EXPECT_EQ(windows->Map(), map) << "the same window, its lists untouched";
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->RegionList()->SlotText(0), u"序号：72 | 地图：竞技场大厅"_s);
}

TEST_F(WindowBehaviour, ClosingTheMapWindowResetsTheButton) {
    MainWindow* main = OpenMain();
    main->MapButton()->click();
    MapWindow* map = windows->Map();
    map->move(5, 6);
    // Here the map is closed directly and not through the button, so it is given up instead of
    // hidden, and the button's caption has to follow.
    EXPECT_TRUE(map->close());
    EXPECT_EQ(windows->Map(), nullptr);
    EXPECT_EQ(main->MapButton()->text(), u"打开地图"_s);
    EXPECT_EQ(positions.values[3], 5);
    EXPECT_EQ(positions.values[4], 6);
    DeliverDeletes();
    // The next press creates it afresh.
    main->MapButton()->click();
    ASSERT_NE(windows->Map(), nullptr);
    EXPECT_EQ(windows->Map()->pos(), QPoint(5, 6));
}

} // namespace
