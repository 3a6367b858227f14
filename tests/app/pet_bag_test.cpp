// The pet bag window and the pet actions against the game simulator: what the windows show and
// what reaches the server, with the pauses checked on the simulator's record (scaled clock).

#include "controllers/pet_bag_controller.h"
#include "controllers/wild_battle_controller.h"
#include "game/online_time_packets.h"
#include "game/pet_request_packets.h"
#include "net/packet_codec.h"
#include "session/zone_client.h"
#include "slow_picture_server.h"
#include "tests/session/fake_shell.h"
#include "tests/sim/sim_test_support.h"
#include "ui/controls/item_list.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/message_box.h"
#include "ui/pet_bag_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;

namespace {

// Command codes of the zone frames, compared with the command field of the frames the simulator
// has recorded. In the full frames checked below, the same four bytes stand right after the first
// four: kMakeFirst appears there as 000B000C.
constexpr std::uint32_t kPlayerDetails = 0x00030015;
constexpr std::uint32_t kPetBagList = 0x000B0069;
constexpr std::uint32_t kSkillCandidates = 0x000B000D;
constexpr std::uint32_t kMakeFirst = 0x000B000C;
constexpr std::uint32_t kStorePet = 0x000B0014;
constexpr std::uint32_t kReplaceSkill = 0x000B000E;
constexpr std::uint32_t kWarehouseList = 0x000B0067;
constexpr std::uint32_t kOnlineTime = 0x00030033;
// Pauses of the game's clock shrink by this factor so that the tests run fast: a pause of 300 ms
// then takes about 30 ms. Lower bounds on a pause must therefore go through ScaledDuration, while
// kWait is a plain timeout in real milliseconds.
constexpr double kTimeScale = 0.1;
constexpr int kWait = 5000;

// Pauses are checked from the press of the button, which comes before the first packet: the
// simulator may read two packets late and at once when the machine is busy, never early.

class PetBagOnSimulator : public testing::Test {
protected:
    // Builds a signed-in client in dependency order: simulator, login key, session, windows, zone
    // connection, controllers. Each stage uses objects of the ones before it, and TearDown takes
    // the client side down in reverse. When SetUp returns, the player details have arrived and the
    // periodic refresh is stopped, so further traffic comes from the test's own steps.
    void SetUp() override {
        SetTimeScale(kTimeScale);
        // Message boxes are answered here instead of being shown, so no dialog blocks a click. The
        // texts are collected in order for the tests to compare.
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return true;
        });
        simulator = std::make_unique<sim::Simulator>();
        // On a thread of its own, so that its record times the packets as they arrive.
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        // The zone login needs a key that the simulator hands out at sign-in, so signing in has to
        // come before the session is filled.
        const QByteArray key = sim::test::ZoneLoginKey(*simulator, sim::test::SignIn(*simulator));
        ASSERT_FALSE(key.isEmpty());
        ctx.reference.LoadReferenceData(ReferenceText());
        ctx.reference.SetExperienceTable(ExperienceTable());
        // The session prefix is the account number as eight hex digits: 123456 is 0x0001E240. The
        // expected frames below contain the same four bytes after the command code, so the two
        // values must be changed together.
        ctx.session.Replace({.loginKey = BytesToHex(key.toStdString()),
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        ctx.selectedSlot = 1;

        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{QStringLiteral("test"), nullptr, false});
        ui::MainWindow* main = windows->OpenMainWindow();
        // The zone address comes from the running simulator, because its port is known only once
        // it has started.
        ZoneSettings settings;
        settings.zoneHost = "127.0.0.1";
        settings.zoneDomain = simulator->Options().zoneDomain.toStdString();
        settings.zonePort = simulator->ZonePort();
        // The zone client takes the main window's connection and refresh timer, which is why the
        // window is opened first and why TearDown releases the client before the windows.
        zone = std::make_unique<ZoneClient>(main->Connection(), ctx, settings, log, shell,
                                            main->RefreshTimer());
        // The "刷野" window shows the skills that the bag list hands its model.
        wildBattle = std::make_unique<app::WildBattleController>(ctx, wildModel, *windows, log);
        wiring = std::make_unique<app::PetBagController>(
            ctx, model, *windows, zone->Routes(),
            app::PetBagController::Options{pictures.path(), simulator->WebBase().toStdString()},
            wildModel);
        // The login is over once the player details have come back; the server's packets after
        // them then arrive one by one.
        bool detailsRead = false;
        // The type is written as xy::Text because inside this fixture the plain name Text finds
        // the member function below. The handler writes to a local variable, so it is taken out
        // again before SetUp returns.
        zone->Routes().onPlayerDetails = [&detailsRead](xy::Text) { detailsRead = true; };
        // The handler is in place before connecting, so the details cannot arrive unnoticed.
        ASSERT_TRUE(zone->ConnectBuiltInZone());
        ASSERT_TRUE(QTest::qWaitFor([&] { return detailsRead; }, kWait));
        zone->Routes().onPlayerDetails = {};
        // The online-time requests are this test's markers (see FramesSentSoFar).
        main->RefreshTimer()->stop();
    }

    // Controllers go first, since they were given references to the windows and to the zone's
    // routes; then the client, then the windows. The message hook holds this fixture's pointer and
    // the time scale is set globally, so both are put back for whatever test runs next in the
    // process.
    void TearDown() override {
        wiring.reset();
        wildBattle.reset();
        zone.reset();
        windows.reset();
        ui::SetMessageHook({});
        SetTimeScale(1.0);
    }

    ui::MainWindow* Main() const { return windows->Main(); }
    ui::PetBagWindow* Bag() const { return windows->PetBag(); }

    // The main window's "宠物背包", then the list with its pictures and slot 1's candidates.
    void OpenBag() {
        // The spy must exist before the click, or a signal emitted early would be missed and the
        // wait would time out. Its name hides the fixture's picture folder within this function.
        QSignalSpy pictures(wiring.get(), &app::PetBagController::picturesShown);
        QTest::mouseClick(Main()->PetBagButton(), Qt::LeftButton);
        ASSERT_NE(Bag(), nullptr);
        ASSERT_TRUE(pictures.wait(kWait));
        // The candidates answer a request of their own and may come after the pictures, hence a
        // second wait. Three rows is what the simulator offers for slot 1 at the start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bag()->CandidateList()->RowCount() == 3; }));
    }

    // Everything the client sent before this call has arrived once the marker has: the server
    // reads one connection in order.
    std::vector<sim::ZoneFrame> FramesSentSoFar() {
        // Sends one more online-time request as a marker and waits until the simulator has
        // recorded one more than before. The marker is part of the returned frames, normally as
        // the last one. A request still held back by a pause has not been sent yet, so tests wait
        // for it by command before they count.
        const std::size_t markers = simulator->FramesWithCommand(kOnlineTime).size();
        RequestOnlineTime(ctx.sender);
        EXPECT_TRUE(simulator->WaitForFrameCount(kOnlineTime, markers + 1, kWait));
        return simulator->Frames();
    }

    // Counts the frames of one command sent up to now, after flushing with a marker. Each call
    // therefore adds an online-time frame to the record, which matters to code that indexes frames
    // by position.
    std::size_t Count(std::uint32_t command) {
        std::size_t n = 0;
        for (const sim::ZoneFrame& frame : FramesSentSoFar())
            n += frame.command == command ? 1 : 0;
        return n;
    }

    QString Text(const char* name) const {
        auto* label = Bag()->findChild<QLabel*>(QString::fromUtf8(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The picture cache handed to the controller. Every test gets a new fixture and so an empty
    // folder, which is what makes the counts of picture downloads predictable.
    QTemporaryDir pictures;
    std::unique_ptr<sim::Simulator> simulator;
    // Declared before the model, which takes it in its initializer: members are built in the order
    // of their declaration.
    RunContext ctx;
    StatusLog log;
    test::FakeShell shell;
    WildBattleModel wildModel;
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<ZoneClient> zone;
    std::unique_ptr<app::WildBattleController> wildBattle;
    PetBagModel model{ctx};
    std::unique_ptr<app::PetBagController> wiring;
    // Texts of the message boxes since the fixture was built or the list was last cleared, in the
    // order they came up.
    QStringList messages;
};

TEST_F(PetBagOnSimulator, OpeningTheBagShowsTheSixPetsWithTheirPictures) {
    OpenBag();
    EXPECT_TRUE(Bag()->isVisible());
    EXPECT_EQ(Count(kPetBagList), 1u);

    // Slot 6 is expected to show the species name from the reference data; the other five show
    // names that the simulator's list supplies.
    const QStringList names = {
        QStringLiteral("喵喵"),     QStringLiteral("小火猴"),
        QStringLiteral("格斗小六"), QStringLiteral("格斗小七"),
        QStringLiteral("火爆猴"),   QStringFromGbk(ctx.reference.PetName("988"))};
    // Each text is the level, a bar, then two numbers with a backslash between them; the doubled
    // backslash in the source is one character on screen. Slot 1 begins with 32, the same level
    // its detail view shows below.
    const QStringList levels = {QStringLiteral("32|126\\88"),  QStringLiteral("18|98\\71"),
                                QStringLiteral("25|110\\80"),  QStringLiteral("12|76\\60"),
                                QStringLiteral("45|150\\120"), QStringLiteral("8|40\\33")};
    for (int slot = 1; slot <= 6; ++slot) {
        EXPECT_EQ(Bag()->SlotNickname(slot)->text(), names[slot - 1]) << slot;
        EXPECT_EQ(Bag()->SlotLevel(slot)->text(), levels[slot - 1]) << slot;
        EXPECT_TRUE(Bag()->SlotPicture(slot)->HasPicture()) << slot;
    }
    // Slot 1's details.
    EXPECT_EQ(Text("宠物_宠物名称"), QStringLiteral("喵喵"));
    EXPECT_EQ(Text("宠物_序号"), QStringLiteral("001"));
    EXPECT_EQ(Text("宠物_等级"), QStringLiteral("32"));
    EXPECT_EQ(Text("宠物_性别"), QStringLiteral("雄♂"));
    // Again a single backslash on screen, between the two experience figures.
    EXPECT_EQ(Text("宠物_经验"), QStringLiteral("241\\18241"));
    EXPECT_EQ(Text("宠物_技能_名称1"), QStringLiteral("猫之手"));
    EXPECT_EQ(Text("宠物_技能_PP1"), QStringLiteral("30"));
    EXPECT_EQ(Text("宠物_技能_名称4"), QStringLiteral("舍身爆破"));
    EXPECT_TRUE(Bag()->LargePicture()->HasPicture());
    // Slot 1 already holds the first pet, so there is nothing to move and the button is off.
    EXPECT_FALSE(Bag()->FirstButton()->isEnabled());
    // The simulator offers the skills the pet does not know yet.
    EXPECT_EQ(Bag()->CandidateList()->Cell(2, 0), QStringLiteral("合金战神"));
    EXPECT_EQ(Bag()->CandidateList()->Cell(2, 1), QStringLiteral("04A1"));

    const auto candidates = simulator->FramesWithCommand(kSkillCandidates);
    ASSERT_EQ(candidates.size(), 1u);
    // Four bytes of species number and one byte of slot: 00000001 is species 001 and 01 is slot 1.
    // Opening the bag must ask for the candidates once, for the selected slot only.
    EXPECT_EQ(candidates[0].payload.toHex().toUpper(), QByteArray("000000010"
                                                                  "1"));

    // The pictures came from the resource server into the cache; the records hold them too.
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/240-.png"), 1);
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/001-.png"), 1);
    // The server's 240-.png is kept in the cache as 240.jpg, so a lookup by the server's name
    // would find nothing.
    const QFileInfo cached(QDir(pictures.path()).filePath(QStringLiteral("240.jpg")));
    // QFileInfo reports size 0 for a file that does not exist, so this checks both that the file
    // is there and that it has content.
    EXPECT_GE(cached.size(), 100);
    EXPECT_FALSE(ctx.petBag.Get().Slot(6).picture.empty());
}

// A list of no pets empties the slots; a count of 7 or more is no list of pets either, and the
// detail view stays as it was.
TEST_F(PetBagOnSimulator, ListsWithoutPets) {
    OpenBag();
    struct Case {
        const char* what;
        char count;
        QString detailName;
    };
    // The order matters: count 7 has to come while slot 1's details are still on show, to prove
    // that they stay. Count 0 then clears them.
    const Case cases[] = {{"count 7", 7, QStringLiteral("喵喵")}, {"count 0", 0, QString()}};
    for (const Case& c : cases) {
        QSignalSpy pictures(wiring.get(), &app::PetBagController::picturesShown);
        const std::size_t candidateRequests = Count(kSkillCandidates);
        // Eight zero bytes, the count byte, then 200 filler bytes. The filler makes the frame long
        // enough that the count, not a short body, decides the outcome.
        simulator->SendFrame(kPetBagList, QByteArray(8, '\0') + QByteArray(1, c.count) +
                                              QByteArray(200, '\x11'));
        ASSERT_TRUE(pictures.wait(kWait)) << c.what;
        for (int slot = 1; slot <= 6; ++slot) {
            EXPECT_EQ(Bag()->SlotNickname(slot)->text(), QString()) << c.what << slot;
            // The bar stays because the text is joined from two empty parts.
            EXPECT_EQ(Bag()->SlotLevel(slot)->text(), QStringLiteral("|")) << c.what << slot;
            EXPECT_FALSE(Bag()->SlotPicture(slot)->HasPicture()) << c.what << slot;
        }
        EXPECT_EQ(Text("宠物_宠物名称"), c.detailName) << c.what;
        // Count 0 refreshes the detail view, which asks for candidates once; count 7 leaves the
        // view alone and asks for nothing.
        EXPECT_EQ(Count(kSkillCandidates) - candidateRequests, c.count == 0 ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(Text("宠物_经验"), QStringLiteral("\\"));
}

// An older list's pictures that come late replace nothing of the newer list's.
TEST_F(PetBagOnSimulator, LatePicturesOfAnOlderListAreDropped) {
    // Just the picture of species 988 is delayed; the one of 240 is answered at once. That lets
    // the second list overtake the first.
    test::SlowPictureServer pictureServer({"/res/combat/icons/988-.png"}, 300);
    // The old controller is destroyed first. A plain assignment would build the new one while the
    // old one still lived, with both working on the same routes and windows.
    wiring.reset();
    wiring = std::make_unique<app::PetBagController>(
        ctx, model, *windows, zone->Routes(),
        app::PetBagController::Options{pictures.path(), pictureServer.Base().toStdString()},
        wildModel);
    windows->Open(ui::WindowKind::PetBag);
    auto list = [](std::uint16_t species) {
        sim::Pet pet;
        pet.species = species;
        return sim::BuildPetBagList(0x0001E240, {pet});
    };
    QSignalSpy shown(wiring.get(), &app::PetBagController::picturesShown);
    simulator->SendRaw(list(988)); // its picture comes slowly
    // The first list must have been taken in before the second is sent, otherwise there would be
    // no older download to overtake.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.petBag.Get().Slot(1).number == "988"; }, kWait));
    simulator->SendRaw(list(240));
    ASSERT_TRUE(shown.wait(kWait));
    const Bytes newer = test::SlowPictureServer::Body("/res/combat/icons/240-.png").toStdString();
    EXPECT_EQ(ctx.petBag.Get().Slot(1).picture, newer);

    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureServer.SlowAnswersSent() == 1; }, kWait));
    // The slow answer has left the server by now; this leaves the client time to receive it and,
    // if it were going to, to apply it.
    QTest::qWait(200);
    // One signal in all: the overtaken list must not announce its pictures, nor replace the newer
    // bytes in the record.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(ctx.petBag.Get().Slot(1).picture, newer);
}

TEST_F(PetBagOnSimulator, ASecondListTakesTheCachedPictures) {
    OpenBag();
    QSignalSpy pictures(wiring.get(), &app::PetBagController::picturesShown);
    // Sent directly instead of through a window, so the window stays as it is. The download count
    // is still 1 after this list, which shows that the picture came from the cache.
    RequestPetBag(ctx.sender);
    ASSERT_TRUE(pictures.wait(kWait));
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/001-.png"), 1);
    EXPECT_TRUE(Bag()->SlotPicture(1)->HasPicture());
}

TEST_F(PetBagOnSimulator, ClickingSlotThreeShowsItAndMakesItTheFirstPet) {
    OpenBag();
    // Searching from this position skips the candidate request that opening the bag has already
    // sent for slot 1.
    const std::size_t from = simulator->FrameCount();
    QTest::mouseClick(Bag()->SlotPicture(3), Qt::LeftButton);
    const auto candidates = simulator->WaitForFrame(kSkillCandidates, kWait, from);
    ASSERT_TRUE(candidates.has_value());
    // 0xEE is 238 and the last byte is the slot that was clicked.
    EXPECT_EQ(candidates->payload.toHex().toUpper(), QByteArray("000000EE03")); // species 238
    EXPECT_TRUE(Bag()->FirstButton()->isEnabled());
    EXPECT_EQ(Text("宠物_宠物名称"), QStringLiteral("格斗小六"));
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(Bag()->SlotPicture(slot)->border(),
                  slot == 3 ? ui::PictureBox::Border::Framed : ui::PictureBox::Border::SingleLine)
            << slot;

    // Created before the press, since the new list's pictures may already be shown by the time the
    // test looks; the check further down accepts either order.
    QSignalSpy pictures(wiring.get(), &app::PetBagController::picturesShown);
    // The candidate request was awaited above, so the next two recorded frames belong to this
    // press.
    const std::size_t beforeFirst = simulator->FrameCount();
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Bag()->FirstButton(), Qt::LeftButton);
    const auto makeFirst = simulator->WaitForFrame(kMakeFirst, kWait, beforeFirst);
    const auto list = simulator->WaitForFrame(kPetBagList, kWait, beforeFirst);
    ASSERT_TRUE(makeFirst && list);
    // The four bytes before the payload are its length: 00000002 for the two bytes 03 and 01, of
    // which 03 is the selected slot.
    EXPECT_EQ(BytesToHex(makeFirst->bytes.toStdString()), "95270000000B000C0001E240"
                                                          "00000000000000020301");
    const auto frames = simulator->Frames();
    ASSERT_GE(frames.size(), beforeFirst + 2);
    // The move has to reach the server before the list is requested, or the answer would still
    // show the old order. No other frame may come between them.
    EXPECT_EQ(frames[beforeFirst].command, kMakeFirst);
    EXPECT_EQ(frames[beforeFirst + 1].command, kPetBagList);
    EXPECT_GE(list->received - clicked, ScaledDuration(100));
    // The frame around the picture jumps to slot 1 on the press, although the details stay with
    // slot 3.
    EXPECT_EQ(Bag()->SlotPicture(1)->border(), ui::PictureBox::Border::Framed);

    // The next list: the pets of slots 1 and 3 have changed places; the details stay on slot 3.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Bag()->SlotNickname(1)->text() == QStringLiteral("格斗小六"); }, kWait));
    EXPECT_EQ(Bag()->SlotNickname(3)->text(), QStringLiteral("喵喵"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("宠物_宠物名称") == QStringLiteral("喵喵"); }));
    // The large picture is the selected pet's, not the first slot's.
    ASSERT_TRUE(pictures.count() > 0 || pictures.wait(kWait));
    // After the swap slot 3 holds the former first pet, so its picture and not that of 格斗小六 has to
    // fill the large view.
    EXPECT_EQ(Bag()->LargePicture()->Picture(), Bag()->SlotPicture(3)->Picture());
    EXPECT_NE(Bag()->LargePicture()->Picture(), Bag()->SlotPicture(1)->Picture());
}

TEST_F(PetBagOnSimulator, FirstOnSlotOneSendsNothingButAsksForTheBag) {
    OpenBag();
    const std::size_t lists = Count(kPetBagList);
    const auto clicked = sim::Clock::now();
    wiring->MakeFirstPet(); // the button is disabled on slot 1; its handler still acts
    // The request follows the pause, after the handler has returned.
    ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, lists + 1, kWait));
    EXPECT_EQ(Count(kMakeFirst), 0u);
    const auto frames = simulator->FramesWithCommand(kPetBagList);
    // Exactly one new request, so the last entry is the one whose delay is measured.
    ASSERT_EQ(frames.size(), lists + 1);
    EXPECT_GE(frames.back().received - clicked, ScaledDuration(100));
}

TEST_F(PetBagOnSimulator, StoreBeforeAnyDetailViewOnlyAsksForTheWarehouse) {
    // Opened through the registry instead of the main window's button, so no list is requested and
    // no pet is selected. The store handler then has no slot to send.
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
    const std::size_t from = simulator->FrameCount();
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Bag()->StoreButton(), Qt::LeftButton);
    const auto store = simulator->WaitForFrame(kStorePet, kWait, from);
    const auto warehouse = simulator->WaitForFrame(kWarehouseList, kWait, from);
    ASSERT_TRUE(store && warehouse);
    // The payload is one byte, the selected slot.
    EXPECT_EQ(store->payload.toHex(), QByteArray("02"));
    // The warehouse request is held back so that the server can deal with the store first; the
    // time runs from the click, as everywhere in these tests.
    EXPECT_GE(warehouse->received - clicked, ScaledDuration(300));
}

TEST_F(PetBagOnSimulator, ReplaceWithoutAChoiceExplainsAndAsksForTheBag) {
    OpenBag();
    struct Case {
        const char* what;
        // Which of the four skills is to be replaced, counted from 1, whereas the rows below count
        // from 0.
        int radio; // 0: none ticked
        int row;   // -1: none selected
        QStringList expected;
    };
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
            // Qt does not let the checked button of an auto-exclusive group be unchecked by code,
            // so the group rule is lifted while the choice is set. Without this, "neither" would
            // inherit the button ticked for "no candidate".
            radio->setAutoExclusive(false);
            radio->setChecked(j == c.radio);
            radio->setAutoExclusive(true);
        }
        Bag()->CandidateList()->SelectRow(c.row);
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bag()->CandidateList()->RowCount() == 3; }));
    }
}

TEST_F(PetBagOnSimulator, AFullReplacementPutsTheRequestOnTheWireAndShowsTheNewSkill) {
    OpenBag();
    Bag()->SkillChoice(2)->setChecked(true);
    Bag()->CandidateList()->SelectRow(2); // 04A1 合金战神
    const std::size_t from = simulator->FrameCount();
    const auto clicked = sim::Clock::now();
    QTest::mouseClick(Bag()->ReplaceButton(), Qt::LeftButton);
    // Both choices are made, so neither explanation may appear.
    EXPECT_TRUE(messages.isEmpty());
    const auto replace = simulator->WaitForFrame(kReplaceSkill, kWait, from);
    const auto list = simulator->WaitForFrame(kPetBagList, kWait, from);
    ASSERT_TRUE(replace && list);
    // The length 00000008 covers the species 00000001, the slot 01, the replaced skill 02 and the
    // new code 04A1: 4 + 1 + 1 + 2 bytes.
    EXPECT_EQ(BytesToHex(replace->bytes.toStdString()), "95270000000B000E0001E240"
                                                        "00000000000000080000"
                                                        "0001"
                                                        "01"
                                                        "02"
                                                        "04A1");
    EXPECT_GE(list->received - clicked, ScaledDuration(200));
    // The new name comes with the list that follows the replacement. Skill 1 is checked afterwards
    // to show that no other position changed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Text("宠物_技能_名称2") == QStringLiteral("合金战神"); }, kWait));
    EXPECT_EQ(Text("宠物_技能_名称1"), QStringLiteral("猫之手"));
}

TEST_F(PetBagOnSimulator, TheReplaceSkillButtonWidensAndNarrowsTheWindow) {
    windows->Open(ui::WindowKind::PetBag);
    EXPECT_EQ(Bag()->width(), 700);
    // The button decides by the current width: up to 800 it widens to 830, from 801 it narrows to
    // 700. The last two pairs test both sides of that limit, which a user can reach by resizing.
    for (const auto& [from, to] : {std::pair{700, 830}, {830, 700}, {800, 830}, {801, 700}}) {
        Bag()->resize(from, Bag()->height());
        QTest::mouseClick(Bag()->ReplaceSkillButton(), Qt::LeftButton);
        EXPECT_EQ(Bag()->width(), to) << from;
    }
}

TEST_F(PetBagOnSimulator, MainWindowButtonsAskForTheBag) {
    struct Case {
        const char* what;
        // A pointer to the accessor instead of to a button, because the table is written before
        // any window is involved.
        QPushButton* (ui::MainWindow::*button)() const;
        bool wildLoopRunning;
        std::size_t requests; // after the first and the second press
        // Both figures count from the start of the case, so 1 and 2 mean one request per press,
        // and 1 and 1 mean that the second press sends nothing.
        std::size_t requestsAfterSecond;
    };
    const Case cases[] = {
        {"宠物背包", &ui::MainWindow::PetBagButton, false, 1, 2},
        {"宠物背包 while the wild battle loop runs", &ui::MainWindow::PetBagButton, true, 0, 0},
        {"刷野", &ui::MainWindow::WildBattleButton, false, 1, 1},
        {"急速刷级", &ui::MainWindow::FastLevellingButton, true, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case starts without these windows, so the first press has to create them and the
        // second finds them there. Deleting a window that is not open does nothing.
        for (ui::WindowKind kind :
             {ui::WindowKind::PetBag, ui::WindowKind::WildBattle, ui::WindowKind::FastLevelling})
            delete windows->Window(kind);
        wildModel.Loop().Set(c.wildLoopRunning ? LoopState::Phase::Running
                                               : LoopState::Phase::Idle);
        const std::size_t before = Count(kPetBagList);
        QTest::mouseClick((Main()->*c.button)(), Qt::LeftButton);
        // Count sees what was sent before its marker, so the request has to go out during the
        // press itself.
        EXPECT_EQ(Count(kPetBagList) - before, c.requests) << c.what;
        // All of these buttons create the bag window, also those that open another one.
        ASSERT_NE(Bag(), nullptr) << c.what;
        QTest::mouseClick((Main()->*c.button)(), Qt::LeftButton);
        EXPECT_EQ(Count(kPetBagList) - before, c.requestsAfterSecond) << c.what;
    }
    wildModel.Loop().Set(LoopState::Phase::Idle);
}

TEST_F(PetBagOnSimulator, TheWildBattleWindowOffersTheFirstPetsSkills) {
    QTest::mouseClick(Main()->WildBattleButton(), Qt::LeftButton);
    ui::WildBattleWindow* wild = windows->WildBattle();
    ASSERT_NE(wild, nullptr);
    ASSERT_NE(Bag(), nullptr);
    // The bag window exists to take in the list but stays out of sight, since the user asked for a
    // different window.
    EXPECT_TRUE(Bag()->isHidden());
    // The skills arrive with the bag list that the press requested. This list counts from 0, the
    // bag's skill labels from 1.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wild->SkillList()->SlotText(0) == QStringLiteral("猫之手"); }, kWait));
    EXPECT_EQ(wild->SkillList()->SlotText(1), QStringLiteral("能力变强"));
    EXPECT_EQ(wild->SkillList()->SlotText(2), QStringLiteral("火焰喷发"));
    EXPECT_EQ(wild->SkillList()->SlotText(3), QStringLiteral("舍身爆破"));
    // Workers read pet 1 from a copy of the bag.
    EXPECT_EQ(ctx.petBag.Get().Slot(1).skillCodes[0], "0002");
}

// The pause after a store outlives its window: the request still follows once, nothing else
// does; when the wiring itself is gone first, the request is dropped with it.
TEST_F(PetBagOnSimulator, ThePauseAfterAStoreOutlivesTheWindowButNotTheWiring) {
    struct Case {
        const char* what;
        bool wiringGone;
        std::size_t warehouseRequests;
    };
    // The controller is destroyed in the second case, so that case comes last.
    for (const Case& c : {Case{"window closed", false, 1}, Case{"wiring gone", true, 0}}) {
        if (!wiring)
            wiring = std::make_unique<app::PetBagController>(
                ctx, model, *windows, zone->Routes(),
                app::PetBagController::Options{pictures.path(),
                                               simulator->WebBase().toStdString()},
                wildModel);
        windows->Open(ui::WindowKind::PetBag);
        // Taken right before the press, so everything after this position was caused by it.
        const std::size_t from = simulator->FrameCount();
        const std::size_t before = simulator->FramesWithCommand(kWarehouseList).size();
        QTest::mouseClick(Bag()->StoreButton(), Qt::LeftButton);
        // The window goes while the pause is still running, so the pending request must not depend
        // on it.
        delete windows->Window(ui::WindowKind::PetBag);
        if (c.wiringGone) {
            wiring.reset();
            // The routes belong to the zone client and live on, so they are emptied by hand to
            // keep later frames from reaching the destroyed controller.
            zone->Routes().onPetBagList = {};
            zone->Routes().onSkillCandidates = {};
            zone->Routes().petBagListWanted = {};
        }
        // Well past the pause of 300 ms of the game's clock.
        QTest::qWait(static_cast<int>(ScaledMs(600)));
        const auto frames = FramesSentSoFar();
        std::vector<std::uint32_t> sent;
        // The last frame is the marker that FramesSentSoFar has just sent, so the loop stops one
        // short of the end.
        for (std::size_t i = from; i + 1 < frames.size(); ++i)
            sent.push_back(frames[i].command);
        EXPECT_EQ(simulator->FramesWithCommand(kWarehouseList).size() - before, c.warehouseRequests)
            << c.what;
        EXPECT_EQ(sent.size(), c.warehouseRequests) << c.what << ": nothing else";
    }
}

} // namespace
