// The pet actions against the game simulator: what the windows show and what reaches the server,
// with the pauses checked on the simulator's record (scaled clock).

#include "pet_bag_fixture.h"
#include "sim/messages.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;
using namespace xy::pet_bag_test;

namespace {

// Two notions are kept apart here: the slot whose details are shown and the pet that goes first.
// Making slot 3's pet the first swaps two pets, but the selection stays on slot 3 and so ends up
// showing the other pet.
TEST_F(PetBagOnSimulator, ClickingSlotThreeShowsItAndMakesItTheFirstPet) {
    OpenBag();
    // The position is taken before the click, so the wait looks only at frames that the click
    // caused and not at those from opening the bag.
    const std::size_t from = simulator->FrameCount();
    QTest::mouseClick(Bag()->SlotPicture(3), Qt::LeftButton);
    const auto candidates = simulator->WaitForFrame(kSkillCandidates, kWait, from);
    ASSERT_TRUE(candidates.has_value());
    EXPECT_EQ(candidates->payload.toHex().toUpper(), QByteArray("000000EE03")); // species 238
    EXPECT_TRUE(Bag()->FirstButton()->isEnabled());
    EXPECT_EQ(Text("宠物_宠物名称"), QStringLiteral("格斗小六"));
    // All six slots are checked, so a frame left behind on the slot selected earlier would be
    // noticed.
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(Bag()->SlotPicture(slot)->border(),
                  slot == 3 ? ui::PictureBox::Border::Framed : ui::PictureBox::Border::SingleLine)
            << slot;

    // The spy is set up before the click. The signal may arrive during one of the waits below, and
    // its count then shows that without waiting for a second signal.
    QSignalSpy pictures(controller.get(), &play::PetBagController::picturesShown);
    const std::size_t beforeFirst = simulator->FrameCount();
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Bag()->FirstButton(), Qt::LeftButton);
    const auto makeFirst = simulator->WaitForFrame(kMakeFirst, kWait, beforeFirst);
    const auto list = simulator->WaitForFrame(kPetBagList, kWait, beforeFirst);
    ASSERT_TRUE(makeFirst && list);
    EXPECT_EQ(BytesToHex(makeFirst->bytes.toStdString()), "95270000000B000C0001E240"
                                                          "00000000000000020301");
    const auto frames = simulator->Frames();
    // The two waits above show that both frames arrived, but not their order. The record must hold
    // them next to each other, with the request to make the pet first ahead of the list request.
    // This size check guards the two indexes.
    ASSERT_GE(frames.size(), beforeFirst + 2);
    EXPECT_EQ(frames[beforeFirst].command, kMakeFirst);
    EXPECT_EQ(frames[beforeFirst + 1].command, kPetBagList);
    // The time runs from just before the click until the simulator receives the frame, so it is a
    // lower bound on the pause: 100 ms of the scaled clock.
    EXPECT_GE(list->received - clicked, ScaledDuration(100));
    EXPECT_EQ(Bag()->SlotPicture(1)->border(), ui::PictureBox::Border::Framed);

    // The next list: the pets of slots 1 and 3 have changed places; the details stay on slot 3.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Bag()->SlotNickname(1)->text() == QStringLiteral("格斗小六"); }, kWait));
    EXPECT_EQ(Bag()->SlotNickname(3)->text(), QStringLiteral("喵喵"));
    // The details still belong to slot 3, where 喵喵, the former first pet, now is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("宠物_宠物名称") == QStringLiteral("喵喵"); }));
    // The large picture is the selected pet's, not the first slot's.
    ASSERT_TRUE(pictures.count() > 0 || pictures.wait(kWait));
    EXPECT_EQ(Bag()->LargePicture()->Picture(), Bag()->SlotPicture(3)->Picture());
    EXPECT_NE(Bag()->LargePicture()->Picture(), Bag()->SlotPicture(1)->Picture());
}

TEST_F(PetBagOnSimulator, FirstOnSlotOneSendsNothingButAsksForTheBag) {
    OpenBag();
    const std::size_t lists = Count(kPetBagList);
    const auto clicked = sim::Clock::now();
    // A mouse click on a disabled button would do nothing, so the handler is called directly.
    controller->MakeFirstPet(); // the button is disabled on slot 1; its handler still acts
    // The request follows the pause, after the handler has returned.
    ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, lists + 1, kWait));
    EXPECT_EQ(Count(kMakeFirst), 0u);
    const auto frames = simulator->FramesWithCommand(kPetBagList);
    // Exactly one more list means that the last frame is the one this call asked for, and its time
    // can be measured against the call.
    ASSERT_EQ(frames.size(), lists + 1);
    EXPECT_GE(frames.back().received - clicked, ScaledDuration(100));
}

// The window is opened without OpenBag and no slot is clicked, so there is no pet to store. The
// handler then skips the store request but still asks for the warehouse list after its pause.
TEST_F(PetBagOnSimulator, StoreBeforeAnyDetailViewOnlyAsksForTheWarehouse) {
    windows->Open(ui::WindowKind::PetBag);
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Bag()->StoreButton(), Qt::LeftButton);
    // The request follows the pause, after the handler has returned.
    ASSERT_TRUE(simulator->WaitForFrameCount(kWarehouseList, 1, kWait));
    EXPECT_EQ(Count(kStorePet), 0u);
    const auto warehouse = simulator->FramesWithCommand(kWarehouseList);
    ASSERT_EQ(warehouse.size(), 1u);
    EXPECT_GE(warehouse[0].received - clicked, ScaledDuration(300));
}

TEST_F(PetBagOnSimulator, StoreTheSelectedPet) {
    OpenBag();
    QTest::mouseClick(Bag()->SlotPicture(2), Qt::LeftButton);
    // Taken after the slot was clicked, so the frames sent for showing slot 2 are left out of the
    // waits below.
    const std::size_t from = simulator->FrameCount();
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Bag()->StoreButton(), Qt::LeftButton);
    const auto store = simulator->WaitForFrame(kStorePet, kWait, from);
    const auto warehouse = simulator->WaitForFrame(kWarehouseList, kWait, from);
    ASSERT_TRUE(store && warehouse);
    // The payload is the selected slot, 2, as a single byte.
    EXPECT_EQ(store->payload.toHex(), QByteArray("02"));
    EXPECT_GE(warehouse->received - clicked, ScaledDuration(300));
}

// 入库's list request is the client's own: it waits for the second since the list the player's
// "仓库" asked for just before.
TEST_F(PetBagOnSimulator, TheListAfterAStoreKeepsToTheWarehouseLimit) {
    windows->Open(ui::WindowKind::PetBag);
    // The clock starts before both presses. No pet has been selected, so 入库 sends only its list
    // request, and this must be held back until the gap since the first one has passed.
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Main()->WarehouseButton(), Qt::LeftButton);
    QTest::mouseClick(Bag()->StoreButton(), Qt::LeftButton);
    ASSERT_TRUE(simulator->WaitForFrameCount(kWarehouseList, 2, kWait));
    const auto requests = simulator->FramesWithCommand(kWarehouseList);
    // Index 1 is the request of the second press. The wait for two frames above makes sure it
    // exists.
    EXPECT_GE(requests[1].received - clicked,
              ScaledDuration(play::WarehouseController::kListRequestGapMs));
}

TEST_F(PetBagOnSimulator, ReplaceWithoutAChoiceExplainsAndAsksForTheBag) {
    OpenBag();
    struct Case {
        const char* what;
        int radio; // 0: none ticked
        int row;   // -1: none selected
        QStringList expected;
    };
    // When both choices are missing, both messages come, the one about the skill to be replaced
    // first. In each case no replacement is sent, yet the bag is still asked for.
    const QList<Case> cases = {
        {"no radio box", 0, 2, {QStringLiteral("请选择要被替换的技能")}},
        {"no candidate", 3, -1, {QStringLiteral("请选择要替换的技能")}},
        {"neither",
         0,
         -1,
         {QStringLiteral("请选择要被替换的技能"), QStringLiteral("请选择要替换的技能")}},
    };
    for (const Case& c : cases) {
        for (int j = 1; j <= 4; ++j) {
            QRadioButton* radio = Bag()->SkillChoice(j);
            // Qt does not let the ticked button of an exclusive group be unticked, so the state
            // with no choice can be set only while the exclusivity is off.
            radio->setAutoExclusive(false);
            radio->setChecked(j == c.radio);
            radio->setAutoExclusive(true);
        }
        Bag()->CandidateList()->SelectRow(c.row);
        // Messages and the number of lists are taken afresh for each case, so one case cannot
        // count what an earlier one left behind.
        messages.clear();
        const std::size_t lists = Count(kPetBagList);
        const auto clicked = sim::Clock::now();
        QTest::mouseClick(Bag()->ReplaceButton(), Qt::LeftButton);
        // The request follows the pause, after the handler has returned.
        ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, lists + 1, kWait)) << c.what;
        EXPECT_EQ(messages, c.expected) << c.what;
        EXPECT_EQ(Count(kReplaceSkill), 0u) << c.what;
        const auto frames = simulator->FramesWithCommand(kPetBagList);
        ASSERT_EQ(frames.size(), lists + 1) << c.what;
        EXPECT_GE(frames.back().received - clicked, ScaledDuration(200)) << c.what;
        // The list that answers it brings new candidates: wait for them before the next case.
        Bag()->CandidateList()->ClearRows();
        // The rows were cleared first, so a count of 3 can come only from the new answer. Without
        // this wait the late candidates could undo the selection made for the next case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bag()->CandidateList()->RowCount() == 3; }));
    }
}

// Every bag list brings the candidates again: the same ones leave the list and the player's
// selection as they were; other ones replace the rows and the selection with them.
TEST_F(PetBagOnSimulator, TheSameCandidatesAgainKeepThePlayersSelection) {
    OpenBag();
    int answers = 0;
    auto showCandidates = zone->Routes().onSkillCandidates;
    zone->Routes().onSkillCandidates = [&](xy::Text packetText) {
        // The original handler runs before the count goes up, so answers == 1 means that the list
        // has already dealt with the packet.
        showCandidates(std::move(packetText));
        ++answers;
    };
    ui::ListView* list = Bag()->CandidateList();
    const QStringList rows = {list->Cell(0, 0), list->Cell(1, 0), list->Cell(2, 0)};
    // An item view receives its mouse events through the viewport, so the click goes there, at the
    // middle of the row with index 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    ASSERT_EQ(list->SelectedRow(), 1);

    // The click makes the server send the same three candidates again. The rows and the selection
    // of row 1 must survive that.
    QTest::mouseClick(Bag()->SlotPicture(1), Qt::LeftButton); // the same pet's details again
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, kWait));
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(QStringList({list->Cell(0, 0), list->Cell(1, 0), list->Cell(2, 0)}), rows);

    // Another answer: one candidate fewer, as after learning it.
    const xy::Text fewer =
        BytesToHex(sim::BuildSkillCandidates(0x0001E240, {0x0002, 0x04A1}).toStdString());
    // The packet is handed to the route directly, without the network, so its effect can be
    // checked at once. Two candidates replace the three, and the selected row falls back to -1.
    zone->Routes().onSkillCandidates(fewer);
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->SelectedRow(), -1);
}

// The second skill is to be replaced by the third candidate. The request ends in 02, the chosen
// place, and 04A1, the candidate's code, and the next bag list must show the new name in place 2
// and the old one still in place 1.
TEST_F(PetBagOnSimulator, AFullReplacementPutsTheRequestOnTheWireAndShowsTheNewSkill) {
    OpenBag();
    Bag()->SkillChoice(2)->setChecked(true);
    Bag()->CandidateList()->SelectRow(2); // 04A1 合金战神
    const std::size_t from = simulator->FrameCount();
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Bag()->ReplaceButton(), Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    const auto replace = simulator->WaitForFrame(kReplaceSkill, kWait, from);
    // The bag is asked for after the replacement. Its answer brings the new skill name to the
    // window.
    const auto list = simulator->WaitForFrame(kPetBagList, kWait, from);
    ASSERT_TRUE(replace && list);
    EXPECT_EQ(BytesToHex(replace->bytes.toStdString()), "95270000000B000E0001E240"
                                                        "00000000000000080000"
                                                        "0001"
                                                        "01"
                                                        "02"
                                                        "04A1");
    EXPECT_GE(list->received - clicked, ScaledDuration(200));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Text("宠物_技能_名称2") == QStringLiteral("合金战神"); }, kWait));
    EXPECT_EQ(Text("宠物_技能_名称1"), QStringLiteral("猫之手"));
}

TEST_F(PetBagOnSimulator, TheReplaceSkillButtonWidensAndNarrowsTheWindow) {
    windows->Open(ui::WindowKind::PetBag);
    EXPECT_EQ(Bag()->width(), 700);
    // The button goes by the present width: up to 800 it widens to 830, above that it narrows to
    // 700. The pairs 800 and 801 pin down that limit.
    for (const auto& [from, to] : {std::pair{700, 830}, {830, 700}, {800, 830}, {801, 700}}) {
        Bag()->resize(from, Bag()->height());
        QTest::mouseClick(Bag()->ReplaceSkillButton(), Qt::LeftButton);
        EXPECT_EQ(Bag()->width(), to) << from;
    }
}

TEST_F(PetBagOnSimulator, MainWindowButtonsAskForTheBag) {
    struct Case {
        const char* what;
        // A pointer to the main window's getter, so that one loop can press different buttons.
        QPushButton* (ui::MainWindow::*button)() const;
        bool wildLoopRunning;
        std::size_t requests; // after the first and the second press
        std::size_t requestsAfterSecond;
    };
    // 宠物背包 asks at each press, but not while the wild battle loop runs. 刷野 and 急速刷级 ask at the
    // first press only, and 急速刷级 does so even during that loop.
    const Case cases[] = {
        {"宠物背包", &ui::MainWindow::PetBagButton, false, 1, 2},
        {"宠物背包 while the wild battle loop runs", &ui::MainWindow::PetBagButton, true, 0, 0},
        {"刷野", &ui::MainWindow::WildBattleButton, false, 1, 1},
        {"急速刷级", &ui::MainWindow::FastLevellingButton, true, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case starts with none of the three windows present, since a window left from the
        // case before would change what the first press does. Deleting a null pointer does
        // nothing.
        for (ui::WindowKind kind :
             {ui::WindowKind::PetBag, ui::WindowKind::WildBattle, ui::WindowKind::FastLevelling})
            delete windows->Window(kind);
        // Only the phase in the model is set. No wild battle loop is really running in this test.
        wildModel.Loop().Set(c.wildLoopRunning ? LoopState::Phase::Running
                                               : LoopState::Phase::Idle);
        const std::size_t before = Count(kPetBagList);
        QTest::mouseClick((Main()->*c.button)(), Qt::LeftButton);
        // The counts are differences from the start of the case, and the second one includes the
        // first press: 1 and 2 mean one request per press, 1 and 1 mean none at the second.
        EXPECT_EQ(Count(kPetBagList) - before, c.requests) << c.what;
        ASSERT_NE(Bag(), nullptr) << c.what;
        QTest::mouseClick((Main()->*c.button)(), Qt::LeftButton);
        EXPECT_EQ(Count(kPetBagList) - before, c.requestsAfterSecond) << c.what;
    }
    // The phase was set by hand, so it is put back by hand before the teardown.
    wildModel.Loop().Set(LoopState::Phase::Idle);
}

TEST_F(PetBagOnSimulator, TheWildBattleWindowOffersTheFirstPetsSkills) {
    QTest::mouseClick(Main()->WildBattleButton(), Qt::LeftButton);
    ui::WildBattleWindow* wild = windows->WildBattle();
    ASSERT_NE(wild, nullptr);
    ASSERT_NE(Bag(), nullptr);
    // The pet bag window is created along with the wild battle window but stays hidden. The skill
    // names appear once the bag list has been answered.
    EXPECT_TRUE(Bag()->isHidden());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wild->SkillList()->SlotText(0) == QStringLiteral("猫之手"); }, kWait));
    EXPECT_EQ(wild->SkillList()->SlotText(1), QStringLiteral("能力变强"));
    EXPECT_EQ(wild->SkillList()->SlotText(2), QStringLiteral("火焰喷发"));
    EXPECT_EQ(wild->SkillList()->SlotText(3), QStringLiteral("舍身爆破"));
    // Workers read pet 1 from a copy of the bag.
    EXPECT_EQ(ctx.petBag.Get().Slot(1).skillCodes[0], "0002");
}

// The pause after a store outlives its window: the request still follows once, nothing else
// does; when the controller itself is gone first, the request is dropped with it.
TEST_F(PetBagOnSimulator, ThePauseAfterAStoreOutlivesTheWindowButNotTheController) {
    struct Case {
        const char* what;
        bool controllerGone;
        std::size_t warehouseRequests;
    };
    for (const Case& c : {Case{"window closed", false, 1}, Case{"controller gone", true, 0}}) {
        // The second case destroys the controller. This check lets a case placed after it start
        // with a new one.
        if (!controller)
            MakeController();
        windows->Open(ui::WindowKind::PetBag);
        const std::size_t from = simulator->FrameCount();
        const std::size_t before = simulator->FramesWithCommand(kWarehouseList).size();
        QTest::mouseClick(Bag()->StoreButton(), Qt::LeftButton);
        // The window is deleted right after the click, while the pause is still running.
        delete windows->Window(ui::WindowKind::PetBag);
        if (c.controllerGone) {
            // The binding was built on the controller, so it goes first.
            binding.reset();
            controller.reset();
            // These routes lead to the controller. Emptied, they cannot call it when an answer
            // arrives after it is gone.
            zone->Routes().onPetBagList = {};
            zone->Routes().onSkillCandidates = {};
            zone->Routes().petBagListWanted = {};
        }
        // Well past the pause of 300 ms of the game's clock.
        QTest::qWait(static_cast<int>(ScaledMs(600)));
        const auto frames = FramesSentSoFar();
        std::vector<std::uint32_t> sent;
        // The bound i + 1 leaves the last frame that FramesSentSoFar returns out of the list, so
        // the list is empty when the click has led to no request.
        for (std::size_t i = from; i + 1 < frames.size(); ++i)
            sent.push_back(frames[i].command);
        EXPECT_EQ(simulator->FramesWithCommand(kWarehouseList).size() - before, c.warehouseRequests)
            << c.what;
        // The number of all frames equals the number of warehouse requests, 1 or 0, so no other
        // command was among them.
        EXPECT_EQ(sent.size(), c.warehouseRequests) << c.what << ": nothing else";
    }
}

} // namespace
