// The player profile, the scene and map travel on the real windows against the game simulator:
// what the main window, the "刷野" window and the map window show, the bytes on the simulator's
// record and the settings files written.

#include "app/settings_files.h"
#include "bind/map_binding.h"
#include "bind/profile_binding.h"
#include "bind/wild_battle_binding.h"
#include "net/packet_codec.h"
#include "play/map_controller.h"
#include "play/profile_controller.h"
#include "play/wild_battle_controller.h"
#include "session/map_travel.h"
#include "session/zone_client.h"
#include "sim/packets.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/simulator_login.h"
#include "ui/controls/cartoon_box.h"
#include "ui/controls/item_list.h"
#include "ui/main_window.h"
#include "ui/map_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Tests count the recorded requests with this command to tell whether a click really sent the
// player travelling.
constexpr std::uint32_t kChangeScene = 0x00030004;
// Shown in brackets in the title, as in 小明[123456], and put into the details reply that one test
// builds by hand.
constexpr std::uint32_t kAccount = 123456;

// The main window's title, as the application sets it.
class WindowShell : public ShellActions {
public:
    explicit WindowShell(ui::WindowRegistry& windows) : m_windows(windows) {}
    // These do nothing, so a message cannot block a test and a request to end the program cannot
    // end the test run.
    void ShowMessage(const QString&, const QString&) override {}
    void EndProgram(int) override {}
    void HideMainWindow() override {}
    void SetMainTitle(const QString& title) override {
        // Looked up at each call, as there may be no main window; the title is then dropped.
        if (ui::MainWindow* main = m_windows.Main())
            main->setWindowTitle(title);
    }

private:
    ui::WindowRegistry& m_windows;
};

// Item views take mouse events on their viewport, and visualItemRect() is in its coordinates. The
// slot must be in view for the click to hit it.
void ClickSlot(ui::ItemList* list, int slot) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(slot)).center());
}

// Unused slots of a list read as empty texts, so the size of SlotTexts() alone does not tell how
// many entries are shown.
QStringList NonEmpty(const QStringList& texts) {
    QStringList result;
    for (const QString& text : texts)
        if (!text.isEmpty())
            result << text;
    return result;
}

// The fixture logs in to a simulator and puts the real windows over it. Replies reach the
// controllers through the shared RunContext and zone client, the controllers fill the models, and
// the bindings show them; clicks go the other way and end as frames or web requests on the
// simulator's record. Start() must be called first in each test, with any change to the simulated
// world or its web answers, because these have to be in place before the connection opens.
class ProfileAndMapOnSimulator : public testing::Test {
protected:
    // Delays shrink to a hundredth, so one second lasts about 10 ms. TearDown() sets the scale
    // back for the tests that follow.
    void SetUp() override { SetTimeScale(0.01); }
    void TearDown() override {
        // Views go before their controllers and the windows after both, as the views were built
        // over them. The simulator is left to the destructor and so outlives the zone client.
        // After a failed Start() some pointers are null, and reset() accepts that.
        mapView.reset();
        mapController.reset();
        profileView.reset();
        profile.reset();
        wildBinding.reset();
        wildBattle.reset();
        zone.reset();
        windows.reset();
        SetTimeScale(1.0);
    }

    void Start(sim::SimulatorOptions options = {},
               const std::function<void(sim::World&)>& world = {}, sim::WebHook webHook = {}) {
        // Set over whatever the caller passed, because the titles the tests expect contain this
        // name and number.
        options.nickname = u"小明"_s;
        options.titleNumber = 7;
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        ASSERT_TRUE(simulator->Start()) << simulator->ErrorText().toStdString();
        if (world) {
            // The world is copied, changed and handed back before the login, so the first replies
            // already follow it.
            sim::World changed = simulator->WorldState();
            world(changed);
            simulator->SetWorld(changed);
        }
        simulator->SetWebHook(std::move(webHook));
        const std::optional<ZoneSettings> login = test::PrepareSimulatorLogin(ctx, *simulator);
        ASSERT_TRUE(login.has_value());
        const ZoneSettings& settings = *login;

        // The registry gets a plain pointer to this object, which therefore has to outlive
        // windows.
        positions = std::make_unique<app::SettingsFiles>(dir.path());
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, positions.get(), false});
        // Opened before the zone client is made, which takes the refresh timer of this window.
        main = windows->OpenMainWindow();
        shell = std::make_unique<WindowShell>(*windows);
        zone = std::make_unique<ZoneClient>(ctx, settings, log, *shell, main->RefreshTimer());
        // The "刷野" window shows the monsters that the profile hands its model.
        wildBattle = std::make_unique<play::WildBattleController>(ctx, wildModel, log);
        wildBinding = std::make_unique<bind::WildBattleBinding>(*wildBattle, *windows);
        // The simulator's web address is passed in, so the avatar pictures are fetched from it and
        // appear on its record.
        profile = std::make_unique<play::ProfileController>(
            ctx, profileModel, log, *shell, *zone, simulator->WebBase().toStdString(), wildModel);
        profileView = std::make_unique<bind::ProfileBinding>(*profile, profileModel, *windows);
        mapController = std::make_unique<play::MapController>(mapModel, ctx, log);
        mapView = std::make_unique<bind::MapBinding>(*mapController, mapModel, *windows);
        // Connecting comes last: by now the controllers and views exist, so no reply can arrive
        // before there is something to receive it.
        ASSERT_TRUE(zone->ConnectBuiltInZone());
    }

    bool WaitForTitleEnding(const QString& end) {
        return QTest::qWaitFor([&] { return main->windowTitle().endsWith(end); }, 10000);
    }

    // The button is a toggle, so this must be called only while the map is hidden or closed. The
    // wait for exposure matters because ClickSlot() works by position.
    ui::MapWindow* OpenMap() {
        main->MapButton()->click();
        ui::MapWindow* map = windows->Map();
        if (map != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(map));
        }
        return map;
    }

    // Counts requests, not pictures received, so a layer answered with an error is included.
    std::size_t AvatarRequests() const {
        std::size_t count = 0;
        for (const sim::WebRequest& request : simulator->WebRequests()) {
            if (request.path.startsWith("/res/avatar/"))
                ++count;
        }
        return count;
    }

    QTemporaryDir dir;
    std::unique_ptr<sim::Simulator> simulator;
    RunContext ctx;
    StatusLog log;
    std::unique_ptr<app::SettingsFiles> positions;
    WildBattleModel wildModel;
    std::unique_ptr<ui::WindowRegistry> windows;
    // Owned by windows; it must not be used after the registry is reset.
    ui::MainWindow* main = nullptr;
    std::unique_ptr<WindowShell> shell;
    std::unique_ptr<ZoneClient> zone;
    std::unique_ptr<play::WildBattleController> wildBattle;
    std::unique_ptr<bind::WildBattleBinding> wildBinding;
    ProfileModel profileModel;
    std::unique_ptr<play::ProfileController> profile;
    std::unique_ptr<bind::ProfileBinding> profileView;
    MapModel mapModel;
    std::unique_ptr<play::MapController> mapController;
    std::unique_ptr<bind::MapBinding> mapView;
};

TEST_F(ProfileAndMapOnSimulator, MainWindowShowsMoneyOnlineTimeAndTheAvatar) {
    sim::SimulatorOptions options;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the label drops the seconds and shows "1
    // 小时 2 分".
    options.onlineSecondsAtLogin = 3725;
    Start(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->MoneyLabel()->text() == u"128000"_s; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->OnlineTimeLabel()->text() == u"1 小时 2 分"_s; },
                                10000));

    // Nine layers, drawn 9, 8, 1 … 7, and the box back in its place after the slide.
    ui::CartoonBox* avatar = main->Avatar();
    // Both conditions are needed: the layer count alone could be met while the box is still
    // sliding.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return avatar->LayerCount() == 9 && avatar->pos() == QPoint(496, 100); }, 10000));
    EXPECT_EQ(ctx.profile.Get().avatarLayerIds, (std::array<Text, 9>{}));
    QStringList paths;
    for (const sim::WebRequest& request : simulator->WebRequests()) {
        if (request.path.startsWith("/res/avatar/"))
            paths << QString::fromUtf8(request.target);
    }
    // The requests go out in layer order 1 to 9, unlike the drawing order. Layer n has the id n *
    // 101, so layer 3 asks for 303.
    EXPECT_EQ(paths, (QStringList{u"/res/avatar/1/101_big.png"_s, u"/res/avatar/2/202_big.png"_s,
                                  u"/res/avatar/3/303_big.png"_s, u"/res/avatar/4/404_big.png"_s,
                                  u"/res/avatar/5/505_big.png"_s, u"/res/avatar/6/606_big.png"_s,
                                  u"/res/avatar/7/707_big.png"_s, u"/res/avatar/8/808_big.png"_s,
                                  u"/res/avatar/9/909_big.png"_s}));

    // A second details reply brings the money only.
    simulator->SendRaw(sim::BuildPlayerDetails(kAccount, 4321, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->MoneyLabel()->text() == u"4321"_s; }, 10000));
    // Nothing happening cannot be waited for, so a short fixed pause gives unwanted requests time
    // to arrive.
    QTest::qWait(100);
    EXPECT_EQ(AvatarRequests(), 9u);
    EXPECT_EQ(avatar->LayerCount(), 9);

    // Position 0 is the layer drawn first: it holds layer 9, and position 2 holds layer 1. The
    // loop fetches the same paths itself, so the request count is checked before it.
    const int drawOrder[] = {9, 8, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 9; ++i) {
        const int layer = drawOrder[i];
        const auto served = sim::test::Get(
            simulator->WebPort(),
            QStringLiteral("/res/avatar/%1/%2_big.png").arg(layer).arg(layer * 101).toUtf8());
        EXPECT_EQ(avatar->Layer(i), QImage::fromData(served.body)) << i;
        EXPECT_EQ(avatar->LayerOrigin(i), QPoint(0, 0));
    }
}

TEST_F(ProfileAndMapOnSimulator, AFailedLayerIsLeftOut) {
    Start({}, {}, [](const sim::WebRequest& request) -> std::optional<sim::WebAnswer> {
        // An empty result leaves the simulator's own answer in place; only layer 4 gets the 404.
        if (!request.path.startsWith("/res/avatar/4/"))
            return std::nullopt;
        sim::WebAnswer missing;
        missing.status = 404;
        return missing;
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return main->Avatar()->LayerCount() == 8 && main->Avatar()->pos().x() == 496; },
        10000));
    // Nine requests for eight layers: the failure neither stopped the later layers nor caused a
    // second try.
    EXPECT_EQ(AvatarRequests(), 9u);
}

TEST_F(ProfileAndMapOnSimulator, WildMonstersFillTheHiddenWindowAndASceneChangeEmptiesFourSlots) {
    // Map 72 is where the player stands after login. Six monsters are given, but the window lists
    // five: 242 stays only in the context's record.
    Start({}, [](sim::World& world) { world.maps[72].monsters = {1, 2, 238, 239, 240, 242}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->WildBattle() != nullptr; }, 10000));
    ui::WildBattleWindow* wild = windows->WildBattle();
    EXPECT_FALSE(wild->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.wildMonsters.Get().size() == 6u; }, 10000));
    EXPECT_EQ(wild->MonsterList()->SlotTexts(),
              (QStringList{u"001|喵喵"_s, u"002|喵呜"_s, u"238|格斗小六"_s, u"239|格斗小七"_s,
                           u"240|小火猴"_s}));

    // The new scene's list never comes: the old one stays in the record, four slots are emptied.
    simulator->SetReplyHook([](const sim::ZoneFrame& request, sim::Outgoing& answer) {
        // The last of the two writes carries the new scene's monsters. The size check leaves
        // answers of another shape whole.
        if (request.command == kChangeScene && answer.writes.size() == 2)
            answer.writes.removeLast();
    });
    TravelToMap(ctx, log, "18");
    ASSERT_TRUE(WaitForTitleEnding(u"宠物园 （18）"_s));
    EXPECT_EQ(wild->MonsterList()->SlotTexts(), (QStringList{{}, {}, {}, {}, u"240|小火猴"_s}));
    EXPECT_EQ(ctx.wildMonsters.Get().size(), 6u);
}

TEST_F(ProfileAndMapOnSimulator, TravelFromTheMapWindow) {
    Start();
    ASSERT_TRUE(WaitForTitleEnding(u"小明[123456]  7  竞技场大厅 （72）"_s));
    ui::MapWindow* map = OpenMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(NonEmpty(map->WorldListLeft()->SlotTexts()).size(), 15);
    EXPECT_EQ(map->WorldListRight()->SlotText(14), u"其他"_s);

    ClickSlot(map->WorldListLeft(), 0); // 竞技场: its first 16 maps
    const QStringList arena = map->RegionList()->SlotTexts();
    EXPECT_EQ(arena.first(), u"序号：190 | 地图：VIP广场"_s);
    EXPECT_EQ(arena.at(3), u"序号：20101 | 地图：英雄神殿一层"_s);
    EXPECT_EQ(arena.last(), u"序号：20303 | 地图：土灵神殿三层"_s);
    EXPECT_EQ(NonEmpty(arena).size(), 16);

    // The current map sends nothing.
    const std::size_t before = simulator->FramesWithCommand(kChangeScene).size();
    ClickSlot(map->RegionList(), 2);
    EXPECT_TRUE(log.Content().ends_with(GbkFromUtf8("·您正在当前地图哟\r\n\r\n")));

    ClickSlot(map->RegionList(), 3); // 20101
    const auto temple = simulator->WaitForFrame(kChangeScene, 5000, 0);
    ASSERT_TRUE(temple.has_value());
    EXPECT_EQ(simulator->FramesWithCommand(kChangeScene).size(), before + 1);
    EXPECT_EQ(temple->leadWord, 0u);
    EXPECT_EQ(temple->payloadLength, 10u);
    // The third and fourth bytes hold the map number, high byte first: 4E85 is 20101, and 2710
    // further down is 10000.
    EXPECT_EQ(temple->payload, QByteArray::fromHex("00484E85000000000001"));
    // The simulator answers a temple with the spell-cast form; the title follows it.
    ASSERT_TRUE(WaitForTitleEnding(u"小明[123456]  7   （20101）"_s));

    ClickSlot(map->WorldListRight(), 3); // 活动街
    // Choosing a world on the right moves the left list to slot 15, while the region list now
    // shows the maps of the right one.
    EXPECT_EQ(map->WorldListLeft()->CurrentSlot(), 15);
    EXPECT_EQ(map->RegionList()->SlotText(3), u"序号：10000 | 地图：家园"_s);
    ClickSlot(map->RegionList(), 3);
    ASSERT_TRUE(simulator->WaitForFrameCount(kChangeScene, before + 2, 5000));
    EXPECT_EQ(simulator->FramesWithCommand(kChangeScene).back().payload.mid(2, 2),
              QByteArray::fromHex("2710"));
    ASSERT_TRUE(WaitForTitleEnding(u"（10000）"_s));

    ClickSlot(map->WorldListRight(), 14); // 其他: no maps
    EXPECT_TRUE(NonEmpty(map->RegionList()->SlotTexts()).isEmpty());
    EXPECT_EQ(map->WorldListLeft()->CurrentSlot(), 15);
    // The selection was on slot 3; a world without maps moves it to slot 15 as well.
    EXPECT_EQ(map->RegionList()->CurrentSlot(), 15);
}

TEST_F(ProfileAndMapOnSimulator, TheMapButtonHidesAndShowsTheSameWindowAndSavesItsPosition) {
    Start();
    ASSERT_TRUE(WaitForTitleEnding(u"（72）"_s));
    ui::MapWindow* map = OpenMap();
    ASSERT_NE(map, nullptr);
    ClickSlot(map->WorldListLeft(), 3); // 天空城
    map->move(123, 145);

    main->MapButton()->click();
    EXPECT_EQ(main->MapButton()->text(), u"打开地图"_s);
    EXPECT_FALSE(map->isVisible());
    const auto fileText = [&](int n) {
        // File 3 holds the x position and file 4 the y position. A missing file reads as empty and
        // so fails the comparison.
        QFile file(positions->FilePath(n));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(fileText(3), "123");
    EXPECT_EQ(fileText(4), "145");

    // The same pointer proves that the button only hid the window, which is why the chosen world
    // is still listed.
    ASSERT_EQ(OpenMap(), map);
    EXPECT_EQ(main->MapButton()->text(), u"关闭地图"_s);
    EXPECT_EQ(map->RegionList()->SlotText(0), u"序号：20 | 地图：天空城"_s);
    EXPECT_EQ(map->WorldListLeft()->SlotText(0), u"竞技场"_s);

    // Closed from its own title bar, it is destroyed and writes its position too.
    map->move(60, 70);
    map->close();
    // Closing has destroyed the window, so map must not be used any more and the registry is asked
    // instead.
    EXPECT_EQ(windows->Map(), nullptr);
    EXPECT_EQ(main->MapButton()->text(), u"打开地图"_s);
    EXPECT_EQ(fileText(3), "60");
    EXPECT_EQ(fileText(4), "70");
}

} // namespace
