// Open-or-toggle, the close rules, the
// positions in the settings files, the notification area and the end of the program.

#include "test_positions.h"

#include "ui/captions.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/end_program.h"
#include "ui/fast_levelling_window.h"
#include "ui/map_window.h"
#include "ui/pet_bag_window.h"
#include "ui/sign_in_window.h"
#include "ui/warehouse_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace xy::ui;
using xy::ui::test::MemoryPositions;

namespace {

// Runs the deferred deletions of windows whose close was granted.
void DeliverDeletes() {
    // Windows given up with deleteLater are destroyed only from an event loop. Sending just this
    // event type destroys them at a known point and leaves other posted events waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets its own registry, position store and list of exit codes. The end of the program
// is caught by a handler that serves the whole program, so it has to be set and removed around
// every test.
class WindowBehaviour : public testing::Test {
protected:
    void SetUp() override {
        // Set before the registry exists, so that no window can ask for the end without being
        // recorded.
        SetEndProgramHandler([this](int code) { endCodes.push_back(code); });
        windows = std::make_unique<WindowRegistry>(
            WindowRegistry::Options{u"星野王国挂机助手"_s, &positions});
    }
    void TearDown() override {
        // The order matters: windows destroyed here may still write positions, and the deletions
        // left over must run before the handler goes. The handler holds this fixture's address and
        // must not outlive it.
        windows.reset();
        DeliverDeletes();
        SetEndProgramHandler({});
    }

    MainWindow* OpenMain() {
        MainWindow* main = windows->OpenMainWindow();
        // Replaces the question whether a notification area exists, so the result does not depend
        // on the desktop the tests run on.
        main->SetNotificationAreaCheck([this] { return trayAvailable; });
        return main;
    }

    // The registry keeps a pointer to this store and writes to it even while being destroyed, so
    // the store is declared first and dies last.
    MemoryPositions positions;
    std::unique_ptr<WindowRegistry> windows;
    std::vector<int> endCodes;
    bool trayAvailable = true;
};

// ---- opening and toggling -------------------------------------------------------------------

TEST_F(WindowBehaviour, PetBagButtonOpensHidesAndShowsTheSameWindow) {
    MainWindow* main = OpenMain();
    // Records the window kind and a flag for each press; opening the main window itself is not
    // among the three signals counted below.
    QSignalSpy handled(windows.get(), &WindowRegistry::toolButtonHandled);

    main->PetBagButton()->click();
    // A guarded pointer turns null if the window is destroyed, so the later checks also prove that
    // hiding kept the object alive.
    QPointer<PetBagWindow> bag = windows->PetBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_TRUE(bag->isVisible());
    main->PetBagButton()->click();
    EXPECT_EQ(windows->PetBag(), bag.data());
    EXPECT_FALSE(bag->isVisible());
    main->PetBagButton()->click();
    EXPECT_EQ(windows->PetBag(), bag.data()) << "no new window";
    EXPECT_TRUE(bag->isVisible());

    // Every press is reported, the hiding one included; only the flag tells whether something was
    // created.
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

    main->WildBattleButton()->click();
    ASSERT_TRUE(windows->WildBattle()->isVisible());
    // The check is for existence only: the pet bag window is created hidden and serves as a source
    // for the wild battle window.
    ASSERT_NE(windows->PetBag(), nullptr) << "the bag's lists need the pet bag window";
    EXPECT_FALSE(windows->PetBag()->isVisible());
    main->WildBattleButton()->click();
    main->WildBattleButton()->click();

    ASSERT_EQ(handled.count(), 3);
    // The flag is true although the wild battle window was there already, because this press is
    // the first to show it and brings in the pet bag window.
    EXPECT_TRUE(handled.at(0).at(1).toBool()) << "the first show asks for the bag";
    EXPECT_FALSE(handled.at(1).at(1).toBool());
    EXPECT_FALSE(handled.at(2).at(1).toBool()) << "the pet bag window exists by now";
}

TEST_F(WindowBehaviour, EveryToolButtonOpensOrTogglesItsWindow) {
    MainWindow* main = OpenMain();
    // The pet bag and map buttons are left out because they have tests of their own; the map
    // button also changes its caption.
    const std::pair<QPushButton*, WindowKind> buttons[] = {
        {main->CreditButton(), WindowKind::Credit},
        {main->WarehouseButton(), WindowKind::Warehouse},
        {main->WildBattleButton(), WindowKind::WildBattle},
        {main->FastLevellingButton(), WindowKind::FastLevelling}};
    for (const auto& [button, kind] : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        // Checked before each press, so it also shows that none of the earlier buttons created
        // this window as a side effect.
        EXPECT_FALSE(windows->Exists(kind));
        button->click();
        ClientWindow* window = windows->Window(kind);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        button->click();
        // The same address as before: the second press hid the window and did not replace it.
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
    // Kept to compare with after the second button, which needs the pet bag window as well and
    // must find this one.
    PetBagWindow* bag = windows->PetBag();

    main->FastLevellingButton()->click();
    EXPECT_EQ(windows->PetBag(), bag) << "an existing pet bag window is left alone";
    EXPECT_TRUE(bag->isHidden());
    // The pet bag button then shows it.
    main->PetBagButton()->click();
    EXPECT_TRUE(bag->isVisible());
}

TEST_F(WindowBehaviour, AnExistingPetBagStaysShownWhenWildBattleOpens) {
    MainWindow* main = OpenMain();
    main->PetBagButton()->click();
    main->WildBattleButton()->click();
    // The rule of opening it hidden holds only when it has to be created; a pet bag window the
    // user has opened is not hidden.
    EXPECT_TRUE(windows->PetBag()->isVisible());
}

// ---- positions ------------------------------------------------------------------------------

TEST_F(WindowBehaviour, FirstRunOpensAtTheTopLeftCorner) {
    MainWindow* main = OpenMain();
    // The store is empty and answers 0 for an unknown file number, which gives (0, 0).
    EXPECT_EQ(main->pos(), QPoint(0, 0));
    main->CreditButton()->click();
    EXPECT_EQ(windows->Credit()->pos(), QPoint(0, 0));
    EXPECT_TRUE(positions.writes.empty()) << "nothing written before a close";
}

TEST_F(WindowBehaviour, RestoresEachWindowFromItsTwoFiles) {
    // Each window has two neighbouring numbers, x first and then y: 1 and 2 for the main window,
    // up to 11 and 12 for wild battle. From 3 on the value is 100 plus the number, so a window
    // reading the wrong file shows at once.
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
    // (50, 50) matches neither a stored pair nor the (0, 0) of an empty store, so it must be the
    // window's own starting point.
    EXPECT_EQ(windows->OpenSignInWindow()->pos(), QPoint(50, 50));
}

TEST_F(WindowBehaviour, PetBagOpensSevenHundredWide) {
    positions.values = {{5, 20}, {6, 30}};
    ClientWindow* bag = windows->Open(WindowKind::PetBag);
    EXPECT_EQ(bag->pos(), QPoint(20, 30));
    // Only the position comes from the store; the width is the same at every opening.
    EXPECT_EQ(bag->width(), 700) << "the replacement list beyond 700 is hidden";
    EXPECT_EQ(bag->height(), 346);
}

TEST_F(WindowBehaviour, CreatedEventFollowsTheRestoredPosition) {
    positions.values = {{9, 77}, {10, 88}};
    QPoint atCreation;
    // Starts as true, and the point above as (0, 0), so both checks fail if the handler is never
    // called.
    bool visibleAtCreation = true;
    QObject::connect(windows.get(), &WindowRegistry::windowCreated, windows.get(),
                     [&](WindowKind kind, ClientWindow* window) {
                         // Open may create other windows along the way, so the handler records
                         // only the kind asked for.
                         if (kind == WindowKind::Warehouse) {
                             atCreation = window->pos();
                             visibleAtCreation = window->isVisible();
                         }
                     });
    windows->Open(WindowKind::Warehouse);
    EXPECT_EQ(atCreation, QPoint(77, 88));
    // The order is position, signal, show: a handler can still fill the window before the user
    // sees it.
    EXPECT_FALSE(visibleAtCreation);
}

// ---- close requests -------------------------------------------------------------------------

TEST_F(WindowBehaviour, PetBagCloseOnlyHidesIt) {
    auto* bag = static_cast<PetBagWindow*>(windows->Open(WindowKind::PetBag));
    QPointer<PetBagWindow> guard(bag);
    // close() returns false when the window refuses the close event; hiding is done in its place.
    EXPECT_FALSE(bag->close());
    // Run to prove that no deletion was queued: the guard below would turn null if one had been.
    DeliverDeletes();
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(windows->PetBag(), bag);
    EXPECT_TRUE(bag->isHidden());
    EXPECT_EQ(positions.WritesOf(5), 0) << "5.ini is written when the window is destroyed";
}

TEST_F(WindowBehaviour, PetBagWritesItsPositionWhenDestroyed) {
    ClientWindow* bag = windows->Open(WindowKind::PetBag);
    bag->move(123, 45);
    // The bag pointer is dangling from here on. The values are checked without DeliverDeletes, so
    // the writing has to happen within this call.
    windows.reset(); // the program ends
    EXPECT_EQ(positions.values[5], 123);
    EXPECT_EQ(positions.values[6], 45);
}

TEST_F(WindowBehaviour, CreditCloseWritesItsPositionAndHidesWhileFarming) {
    auto* credit = static_cast<CreditWindow*>(windows->Open(WindowKind::Credit));
    credit->move(31, 32);
    // The running state alone decides here whether a close request hides the window or ends it.
    credit->SetRunning(true);
    EXPECT_FALSE(credit->close());
    EXPECT_TRUE(credit->isHidden());
    EXPECT_EQ(windows->Credit(), credit) << "farming goes on";
    EXPECT_EQ(positions.values[7], 31);
    EXPECT_EQ(positions.values[8], 32);

    credit->show();
    // Moved again, so that a second write can be told from the first by its value as well as by
    // the count.
    credit->move(41, 42);
    EXPECT_FALSE(credit->close());
    // The first refused close wrote 31 and this one 41; unlike the pet bag window, this one does
    // not wait for its destruction.
    EXPECT_EQ(positions.WritesOf(7), 2) << "written on every close request";
    EXPECT_EQ(positions.values[7], 41);

    QPointer<CreditWindow> guard(credit);
    credit->SetRunning(false);
    credit->show();
    // Third close request and third write. Now it is granted, so the registry drops the window and
    // its deletion is queued.
    EXPECT_TRUE(credit->close());
    EXPECT_EQ(windows->Credit(), nullptr) << "idle: the window closes";
    EXPECT_EQ(positions.WritesOf(7), 3);
    DeliverDeletes();
    EXPECT_TRUE(guard.isNull());
    // Still 3 after the object is gone, so the destructor path must not write a second time after
    // a granted close.
    EXPECT_EQ(positions.WritesOf(7), 3) << "not written again when destroyed";

    // Opening it again creates it afresh, with its design-time captions.
    auto* again = static_cast<CreditWindow*>(windows->Open(WindowKind::Credit));
    EXPECT_EQ(again->StartButton()->text(), u"开   始"_s);
    // The window was not moved after (41, 42), so the third write stored that pair again and the
    // new window reads it.
    EXPECT_EQ(again->pos(), QPoint(41, 42));
}

TEST_F(WindowBehaviour, CreditChecksTheThreeSpaceCaption) {
    auto* credit = static_cast<CreditWindow*>(windows->Open(WindowKind::Credit));
    // The close rule goes by the caption of the button. Only this window's own running caption
    // holds it open; any other text, such as this one, counts as idle.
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
    // A refused close stores nothing here, in contrast to the credit window, which writes on every
    // request.
    EXPECT_EQ(positions.WritesOf(11), 0);

    wild->SetRunning(false);
    EXPECT_TRUE(wild->close());
    EXPECT_EQ(windows->WildBattle(), nullptr);
    // Written once the close is granted, with the place the window had before it was hidden.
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
    // Three spaces here and four in the caption of a fresh window below. The close rule must treat
    // both as idle.
    EXPECT_EQ(fast->StartButton()->text(), u"开   始"_s);
    EXPECT_TRUE(fast->close());
    EXPECT_EQ(windows->FastLevelling(), nullptr);
    // Neither the refused nor the granted close wrote anything, because this window has no
    // position files.
    EXPECT_TRUE(positions.writes.empty());
    auto* again = static_cast<FastLevellingWindow*>(windows->Open(WindowKind::FastLevelling));
    // The four spaces show that this is a new window and not the stopped one brought back.
    EXPECT_EQ(again->StartButton()->text(), u"开    始"_s);
    EXPECT_TRUE(again->close());
}

TEST_F(WindowBehaviour, WarehouseWritesItsPositionWhenClosed) {
    ClientWindow* warehouse = windows->Open(WindowKind::Warehouse);
    warehouse->move(-3, 7);
    // Created after the opening, so it can record only what the close request sets off.
    QSignalSpy destroyed(windows.get(), &WindowRegistry::windowAboutToBeDestroyed);
    EXPECT_TRUE(warehouse->close());
    // The registry's entry and both position values are settled before the deferred deletion runs;
    // nothing here waits for it.
    EXPECT_EQ(windows->Warehouse(), nullptr);
    EXPECT_EQ(positions.values[9], -3);
    EXPECT_EQ(positions.values[10], 7);
    ASSERT_EQ(destroyed.count(), 1);
    EXPECT_EQ(destroyed.at(0).at(0).value<WindowKind>(), WindowKind::Warehouse);
}

// ---- the map window's button -----------------------------------------------------

TEST_F(WindowBehaviour, MapButtonOpensHidesAndShowsTheMapWindow) {
    MainWindow* main = OpenMain();
    QPushButton* button = main->MapButton();
    button->click();
    // The caption names what the next press will do: it offers closing while the map is shown and
    // opening while it is hidden.
    EXPECT_EQ(button->text(), u"关闭地图"_s);
    MapWindow* map = windows->Map();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    // A mark in the first slot. If it is still there after hiding and showing, the list was
    // neither rebuilt nor cleared.
    map->RegionList()->SetSlotText(0, u"序号：72 | 地图：竞技场大厅"_s);
    map->move(60, 70);

    button->click();
    EXPECT_EQ(button->text(), u"打开地图"_s);
    EXPECT_TRUE(map->isHidden());
    // Hiding through the button stores the position at once, although the window stays alive.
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
    // Closing from the window itself is a real close: unlike the button, it gives the window up
    // instead of hiding it.
    EXPECT_TRUE(map->close());
    EXPECT_EQ(windows->Map(), nullptr);
    // The main window's button has to follow although it was not pressed; otherwise its next press
    // would offer to close a map that is gone.
    EXPECT_EQ(main->MapButton()->text(), u"打开地图"_s);
    EXPECT_EQ(positions.values[3], 5);
    EXPECT_EQ(positions.values[4], 6);
    // The old window is destroyed here, so the one created by the next press cannot be the old
    // object shown again.
    DeliverDeletes();
    // The next press creates it afresh.
    main->MapButton()->click();
    ASSERT_NE(windows->Map(), nullptr);
    // Read back from the values the close has just stored in 3 and 4.
    EXPECT_EQ(windows->Map()->pos(), QPoint(5, 6));
}

// ---- the main window ------------------------------------------------------------------------

TEST_F(WindowBehaviour, ClosingTheMainWindowWritesItsPositionAndEndsWithCodeZero) {
    MainWindow* main = OpenMain();
    main->move(-8, 15);
    EXPECT_TRUE(main->close()) << "not intercepted, no confirmation";
    EXPECT_EQ(positions.values[1], -8);
    EXPECT_EQ(positions.values[2], 15);
    // The code arrives through the handler set in SetUp, so this covers the whole way from the
    // close request to the end of the program.
    EXPECT_EQ(endCodes, std::vector<int>{0});
}

TEST_F(WindowBehaviour, TheMainWindowDecidesWhenTheProgramEnds) {
    OpenMain();
    // The flag belongs to the application and not to a window, so it is read without using the
    // pointer OpenMain returns.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed())
        << "closing a tool window while the main window is hidden must not end the program";
}

TEST_F(WindowBehaviour, TrayButtonHidesTheWindowBehindAnIconWithTheTip) {
    MainWindow* main = OpenMain();
    // The registry hands this on to a main window that already exists; the tip below contains both
    // values.
    windows->SetIdentityProvider([] { return PlayerIdentity{u"喵喵"_s, u"123456"_s}; });
    main->show();
    main->ActivityLabel()->setText(u"急速刷级中.."_s);
    main->TrayButton()->click();

    EXPECT_TRUE(main->isHidden());
    QSystemTrayIcon* icon = main->NotificationIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->toolTip(), u"星野王国挂机助手\r\n喵喵  [123456]\r\n急速刷级中.."_s);
    EXPECT_FALSE(icon->icon().isNull());
    // Asks for the first size the icon offers, which must be exactly 64 by 64.
    EXPECT_EQ(icon->icon().availableSizes().value(0), QSize(64, 64));

    // The tip is taken once, when the icon is set.
    main->ActivityLabel()->setText(u"等待用户操作...."_s);
    // A later change of the activity does not reach the icon; it would take another press of the
    // button to build a new tip.
    EXPECT_EQ(icon->toolTip(), u"星野王国挂机助手\r\n喵喵  [123456]\r\n急速刷级中.."_s);

    // The right button and a double click do nothing; a left click restores.
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(main->isHidden());
    // The icon has to outlast the ignored activations, as it is the way back to the hidden window.
    EXPECT_TRUE(icon->isVisible());
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(icon->isVisible()) << "the icon is removed";
    // Hiding and restoring must not count as closing the main window, which would have added a
    // code.
    EXPECT_TRUE(endCodes.empty());
}

TEST_F(WindowBehaviour, WithoutANotificationAreaTheMainWindowStaysShown) {
    trayAvailable = false;
    MainWindow* main = OpenMain();
    main->show();
    main->TrayButton()->click();
    // Hiding it without an icon would leave the user no way to bring it back, so the press has no
    // effect.
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->NotificationIcon() == nullptr || !main->NotificationIcon()->isVisible());
}

TEST_F(WindowBehaviour, TheTipWithoutAPlayerYet) {
    MainWindow* main = OpenMain();
    // The last line is the text the activity label starts with, as nothing has been set in this
    // test.
    EXPECT_EQ(main->NotificationTip(), u"星野王国挂机助手\r\n  []\r\n等待用户操作...."_s);
}

// ---- the sign-in window ---------------------------------------------------------------------

TEST_F(WindowBehaviour, SignInWindowOpensShownAndGoesAwayWhenClosed) {
    SignInWindow* signIn = windows->OpenSignInWindow();
    EXPECT_EQ(windows->OpenSignInWindow(), signIn) << "only one instance";
    EXPECT_TRUE(signIn->isVisible());
    EXPECT_EQ(signIn->windowTitle(), u"星野王国挂机助手"_s);
    // The plain pointer dangles after the deletion; the guarded one can still be asked.
    QPointer<SignInWindow> guard(signIn);
    EXPECT_TRUE(signIn->close());
    EXPECT_EQ(windows->SignIn(), nullptr);
    DeliverDeletes();
    EXPECT_TRUE(guard.isNull()) << "so that the browser and its processes go away";
    // The sign-in window has no position files, so closing it stores nothing.
    EXPECT_TRUE(positions.writes.empty());
}

TEST_F(WindowBehaviour, ACreatedHandlerMayCloseTheWindow) {
    QObject::connect(windows.get(), &WindowRegistry::windowCreated, windows.get(),
                     [](WindowKind kind, ClientWindow* window) {
                         // Limited to one kind so that the handler cannot close other windows the
                         // registry might announce.
                         if (kind == WindowKind::SignIn)
                             window->close();
                     });
    windows->OpenSignInWindow();
    // After a close from within the handler the registry must not keep or bring back its entry;
    // the result of the opening call is therefore not used.
    EXPECT_EQ(windows->SignIn(), nullptr);
}

TEST_F(WindowBehaviour, MainWindowIsShownWithTheCaption) {
    MainWindow* main = OpenMain();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), u"星野王国挂机助手"_s);
    // A second request returns the existing main window, so there is never a second one to end the
    // program.
    EXPECT_EQ(windows->OpenMainWindow(), main);
}

// ---- ending the program ---------------------------------------------------------------------

TEST(EndProgram, GoesThroughTheHandler) {
    std::vector<int> codes;
    // The handler takes the place of the real ending, so EndProgram returns and the test goes on.
    SetEndProgramHandler([&](int code) { codes.push_back(code); });
    EndProgram(3);
    // It refers to the local vector and would be left dangling for later tests if it stayed set.
    SetEndProgramHandler({});
    EXPECT_EQ(codes, std::vector<int>{3});
}

TEST(EndProgramDeathTest, EndsTheEventLoopWithTheCode) {
    // In this style the child process starts the test program anew instead of going on from a
    // fork, which is unreliable once other threads run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No handler is set in the child, so the real ending is used. The timer fires only when exec()
    // runs the loop; EndProgram(7) makes exec() return 7, and std::exit passes that on as the exit
    // code.
    EXPECT_EXIT(
        {
            QTimer::singleShot(0, [] { EndProgram(7); });
            std::exit(QCoreApplication::exec());
        },
        testing::ExitedWithCode(7), "");
}

TEST(EndProgramDeathTest, EndsALoopThatStartsLater) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Here the end is asked for before any loop runs, and exec() must still return. The child
    // turns a result of 0 into 9 and anything else into 1, so 9 proves that exec() was reached and
    // came back with 0; a direct exit with code 0 would fail the test.
    EXPECT_EXIT(
        {
            EndProgram(0);
            std::exit(QCoreApplication::exec() == 0 ? 9 : 1);
        },
        testing::ExitedWithCode(9), "");
}

} // namespace
