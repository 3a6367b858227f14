// Open-or-toggle and the positions in the settings files.

#include "window_behaviour_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xy::ui;
using xy::ui::test::MemoryPositions;
using namespace xy::ui::behaviour_test;

namespace {

// ---- opening and toggling -------------------------------------------------------------------

TEST_F(WindowBehaviour, PetBagButtonOpensHidesAndShowsTheSameWindow) {
    MainWindow* main = OpenMain();
    // A spy records only what is emitted after its construction, so it has to exist before the
    // first press.
    QSignalSpy handled(windows.get(), &WindowRegistry::toolButtonHandled);

    main->PetBagButton()->click();
    QPointer<PetBagWindow> bag = windows->PetBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_TRUE(bag->isVisible());
    main->PetBagButton()->click();
    EXPECT_EQ(windows->PetBag(), bag.data());
    EXPECT_FALSE(bag->isVisible());
    main->PetBagButton()->click();
    EXPECT_EQ(windows->PetBag(), bag.data()) << "no new window";
    EXPECT_TRUE(bag->isVisible());

    // Each press emits one signal, including those that only hide or show. The flag in the second
    // argument is what tells the presses apart.
    ASSERT_EQ(handled.count(), 3);
    EXPECT_EQ(handled.at(0).at(0).value<WindowKind>(), WindowKind::PetBag);
    EXPECT_TRUE(handled.at(0).at(1).toBool()) << "created by the first press";
    EXPECT_FALSE(handled.at(1).at(1).toBool());
    EXPECT_FALSE(handled.at(2).at(1).toBool());
}

TEST_F(WindowBehaviour, WildBattleWindowCreatedHiddenStillGetsThePetBagOnItsFirstShow) {
    MainWindow* main = OpenMain();
    QSignalSpy handled(windows.get(), &WindowRegistry::toolButtonHandled);
    // A wild-monster list that came before the button was ever pressed.
    windows->Open(WindowKind::WildBattle, false);

    // Open with false created the window without showing it. This press therefore finds an
    // existing window, and a rule that acted only on creation would miss the pet bag.
    main->WildBattleButton()->click();
    ASSERT_TRUE(windows->WildBattle()->isVisible());
    ASSERT_NE(windows->PetBag(), nullptr) << "the bag's lists need the pet bag window";
    EXPECT_FALSE(windows->PetBag()->isVisible());
    main->WildBattleButton()->click();
    main->WildBattleButton()->click();

    ASSERT_EQ(handled.count(), 3);
    // The flag is true although the wild battle window existed before the press, so it cannot be
    // read simply as "this window was created".
    EXPECT_TRUE(handled.at(0).at(1).toBool()) << "the first show asks for the bag";
    EXPECT_FALSE(handled.at(1).at(1).toBool());
    EXPECT_FALSE(handled.at(2).at(1).toBool()) << "the pet bag window exists by now";
}

TEST_F(WindowBehaviour, EveryToolButtonOpensOrTogglesItsWindow) {
    MainWindow* main = OpenMain();
    // The pet bag and map buttons are left out, as tests of their own cover them.
    const std::pair<QPushButton*, WindowKind> buttons[] = {
        {main->CreditButton(), WindowKind::Credit},
        {main->WarehouseButton(), WindowKind::Warehouse},
        {main->WildBattleButton(), WindowKind::WildBattle},
        {main->FastLevellingButton(), WindowKind::FastLevelling}};
    for (const auto& [button, kind] : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        // Wild battle creates the pet bag as a side effect but none of the windows listed here, so
        // each one must still be missing when its turn comes.
        EXPECT_FALSE(windows->Exists(kind));
        button->click();
        ClientWindow* window = windows->Window(kind);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        button->click();
        // Comparing pointers shows that the second press hid the window and did not replace it.
        EXPECT_EQ(windows->Window(kind), window);
        EXPECT_TRUE(window->isHidden());
        button->click();
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(WindowBehaviour, WildBattleAndFastLevellingOpenThePetBagHidden) {
    MainWindow* main = OpenMain();
    main->WildBattleButton()->click();
    ASSERT_NE(windows->PetBag(), nullptr) << "the dispatcher needs the pet bag window";
    EXPECT_TRUE(windows->PetBag()->isHidden());
    // The pointer is kept so that the next button can be shown to reuse this bag.
    PetBagWindow* bag = windows->PetBag();

    main->FastLevellingButton()->click();
    EXPECT_EQ(windows->PetBag(), bag) << "an existing pet bag window is left alone";
    EXPECT_TRUE(bag->isHidden());
    // The pet bag button then shows it.
    main->PetBagButton()->click();
    // The toggle goes by visibility and not by existence: a bag that exists but is hidden is shown
    // by its first press.
    EXPECT_TRUE(bag->isVisible());
}

TEST_F(WindowBehaviour, AnExistingPetBagStaysShownWhenWildBattleOpens) {
    MainWindow* main = OpenMain();
    main->PetBagButton()->click();
    // Opening wild battle creates a hidden bag only when there is none. It must not hide one the
    // player already has open.
    main->WildBattleButton()->click();
    EXPECT_TRUE(windows->PetBag()->isVisible());
}

// ---- positions ------------------------------------------------------------------------------

TEST_F(WindowBehaviour, FirstRunOpensAtTheTopLeftCorner) {
    MainWindow* main = OpenMain();
    // Without stored values both coordinates count as 0, so the window leaves its design position
    // of 50, 50.
    EXPECT_EQ(main->pos(), QPoint(0, 0));
    main->CreditButton()->click();
    EXPECT_EQ(windows->Credit()->pos(), QPoint(0, 0));
    EXPECT_TRUE(positions.writes.empty()) << "nothing written before a close";
}

TEST_F(WindowBehaviour, RestoresEachWindowFromItsTwoFiles) {
    // Odd numbers hold the left and even numbers the top, in pairs per window. All values differ,
    // so a swapped pair or a wrong window shows up: the map must read 3 and 4 and land at 103,
    // 104.
    positions.values = {{1, -8},  {2, 40},  {3, 103}, {4, 104},  {5, 105},  {6, 106},
                        {7, 107}, {8, 108}, {9, 109}, {10, 110}, {11, 111}, {12, 112}};
    EXPECT_EQ(OpenMain()->pos(), QPoint(-8, 40)) << "8 pixels left of the screen edge";
    const std::pair<WindowKind, QPoint> expected[] = {{WindowKind::Map, {103, 104}},
                                                      {WindowKind::PetBag, {105, 106}},
                                                      {WindowKind::Credit, {107, 108}},
                                                      {WindowKind::Warehouse, {109, 110}},
                                                      {WindowKind::WildBattle, {111, 112}}};
    for (const auto& [kind, position] : expected)
        EXPECT_EQ(windows->Open(kind)->pos(), position);
    // The sign-in and fast levelling windows keep no position.
    EXPECT_EQ(windows->Open(WindowKind::FastLevelling)->pos(), QPoint(50, 50));
    // All twelve numbers are stored here, and these two windows still keep their design position.
    EXPECT_EQ(windows->OpenSignInWindow()->pos(), QPoint(50, 50));
}

TEST_F(WindowBehaviour, PetBagOpensSevenHundredWide) {
    positions.values = {{5, 20}, {6, 30}};
    ClientWindow* bag = windows->Open(WindowKind::PetBag);
    EXPECT_EQ(bag->pos(), QPoint(20, 30));
    // The bag is designed 836 wide. At 700 the replacement list, which starts at 704, falls
    // outside the window, while the height stays as designed.
    EXPECT_EQ(bag->width(), 700) << "the replacement list beyond 700 is hidden";
    EXPECT_EQ(bag->height(), 346);
}

TEST_F(WindowBehaviour, CreatedEventFollowsTheRestoredPosition) {
    positions.values = {{9, 77}, {10, 88}};
    // Both variables start with values that the checks reject, so the test also fails when the
    // signal never arrives.
    QPoint atCreation;
    bool visibleAtCreation = true;
    // The slot runs directly inside Open, so both variables are filled before Open returns. The
    // registry as context object ends the connection when it is destroyed.
    QObject::connect(windows.get(), &WindowRegistry::windowCreated, windows.get(),
                     [&](WindowKind kind, ClientWindow* window) {
                         if (kind == WindowKind::Warehouse) {
                             atCreation = window->pos();
                             visibleAtCreation = window->isVisible();
                         }
                     });
    windows->Open(WindowKind::Warehouse);
    EXPECT_EQ(atCreation, QPoint(77, 88));
    // Listeners are told before the window is shown, so they can fill it before the player sees
    // it.
    EXPECT_FALSE(visibleAtCreation);
}

} // namespace
