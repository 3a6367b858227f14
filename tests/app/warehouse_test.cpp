// The warehouse window against the game simulator: what the list view and the detail area show,
// and what goes on the wire, seen on the simulator's record.

#include "app/working_folder.h"
#include "controllers/warehouse_controller.h"
#include "game/pet_request_packets.h"
#include "net/packet_codec.h"
#include "session/zone_client.h"
#include "tests/session/fake_shell.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/simulator_login.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/warehouse_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kPlayerDetails = 0x00030015;
constexpr std::uint32_t kBeforeTakeAlong = 0x000B000A;
constexpr std::uint32_t kStoredPetDetails = 0x000B0012;
constexpr std::uint32_t kTakeAlong = 0x000B0013;
constexpr std::uint32_t kReleasePet = 0x000B0015;
constexpr std::uint32_t kWarehouseList = 0x000B0067;
constexpr std::uint32_t kPetBagList = 0x000B0069;
constexpr int kWait = 10000;

class WarehouseOnSimulator : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workRoot.isValid());
        folder = app::MakeWorkingFolder(workRoot.path());
        ASSERT_TRUE(app::CreateWorkingFolders(folder));
    }
    void TearDown() override {
        wiring.reset();
        zone.reset();
        windows.reset();
        SetTimeScale(1.0);
    }

    void Start(sim::SimulatorOptions options = {}) {
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        // On a thread of its own, so that its record times the frames as they arrive.
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        const std::optional<ZoneSettings> login = test::PrepareSimulatorLogin(ctx, *simulator);
        ASSERT_TRUE(login.has_value());
        const ZoneSettings& settings = *login;

        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{QStringLiteral("test"), nullptr, false});
        main = windows->OpenMainWindow();
        zone = std::make_unique<ZoneClient>(main->Connection(), ctx, settings, log, shell);
        wiring = std::make_unique<app::WarehouseController>(
            ctx, model, *windows,
            app::WarehouseController::Options{folder.pictures, simulator->WebBase().toStdString()});
        wiring->Attach(zone->Routes());
        ASSERT_TRUE(zone->ConnectBuiltInZone());
        ASSERT_TRUE(simulator->WaitForFrameCount(kPlayerDetails, 1, kWait));
    }

    // The picture cache file of a species number: cktp/<number>.jpg in the working folder.
    QString Cached(const char* number) const {
        return QDir(workRoot.path()).filePath(QStringLiteral("cktp/%1.jpg").arg(number));
    }

    ui::WarehouseWindow* Warehouse() const { return windows->Warehouse(); }
    ui::ListView* Rows() const { return Warehouse()->StoredPets(); }

    // Presses "仓库" and waits for the rows, and for the bag request that follows them while the
    // pet bag window exists.
    void OpenWarehouse(int expectedRows) {
        const std::size_t bagRequests = simulator->FramesWithCommand(kPetBagList).size();
        main->WarehouseButton()->click();
        ASSERT_NE(Warehouse(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Rows()->RowCount() == expectedRows; }, kWait))
            << Rows()->RowCount() << " rows";
        if (windows->Exists(ui::WindowKind::PetBag)) {
            ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, bagRequests + 1, kWait));
        }
    }

    // What the client sends before a marker request has reached the simulator: TCP keeps the order,
    // so nothing sent earlier is still on its way.
    std::vector<sim::ZoneFrame> FramesUntilMarker() {
        const std::size_t before = simulator->FramesWithCommand(kWarehouseList).size();
        Warehouse()->MenuItem(QStringLiteral("刷新"))->trigger();
        EXPECT_TRUE(simulator->WaitForFrameCount(kWarehouseList, before + 1, kWait));
        return simulator->Frames();
    }

    // The frames from the first one with this command up to the marker, which is left out.
    static std::vector<sim::ZoneFrame> Between(const std::vector<sim::ZoneFrame>& frames,
                                               std::uint32_t command) {
        auto it = std::find_if(frames.begin(), frames.end(),
                               [&](const sim::ZoneFrame& f) { return f.command == command; });
        if (it == frames.end())
            return {};
        return std::vector<sim::ZoneFrame>(it, frames.end() - 1);
    }

    // Species (2 bytes) and first identifier (4 bytes), as the requests carry them.
    static QByteArray Address(const sim::Pet& pet) {
        return QByteArray::fromHex(QByteArray::number(pet.species, 16).rightJustified(4, '0') +
                                   QByteArray::number(pet.id1, 16).rightJustified(8, '0'));
    }

    int RowWithId(const sim::Pet& pet) const {
        const QString id = QStringLiteral("%1").arg(pet.id1, 8, 16, QLatin1Char('0')).toUpper();
        for (int row = 0; row < Rows()->RowCount(); ++row)
            if (Rows()->Cell(row, 4) == id)
                return row;
        return -1;
    }

    static std::vector<sim::Pet>::const_iterator Find(const std::vector<sim::Pet>& pets,
                                                      const sim::Pet& pet) {
        return std::find_if(pets.begin(), pets.end(),
                            [&](const sim::Pet& p) { return p.id1 == pet.id1; });
    }

    QTemporaryDir workRoot;
    app::WorkingFolder folder;
    std::unique_ptr<sim::Simulator> simulator;
    RunContext ctx;
    StatusLog log;
    test::FakeShell shell;
    std::unique_ptr<ui::WindowRegistry> windows;
    ui::MainWindow* main = nullptr;
    std::unique_ptr<ZoneClient> zone;
    WarehouseModel model;
    std::unique_ptr<app::WarehouseController> wiring;
};

class WarehouseListOnSimulator : public WarehouseOnSimulator,
                                 public testing::WithParamInterface<bool> {};

TEST_P(WarehouseListOnSimulator, ListsAllStoredPetsThatArriveInTwoWrites) {
    const bool petBagWindow = GetParam();
    Start({.bagPets = 2, .warehousePets = 110});
    if (petBagWindow)
        windows->Open(ui::WindowKind::PetBag, false);
    OpenWarehouse(110);

    const auto writes = simulator->Writes();
    const auto listWrite = std::find_if(writes.begin(), writes.end(), [](const sim::ZoneWrite& w) {
        return w.command == kWarehouseList;
    });
    ASSERT_NE(listWrite, writes.end());
    ASSERT_NE(listWrite + 1, writes.end());
    EXPECT_EQ(listWrite->bytes.size(), 1440); // the rest came in the next write
    const auto lastListWrite = listWrite + 1;

    const std::vector<sim::Pet> stored = simulator->WorldState().warehouse;
    ASSERT_EQ(stored.size(), 110u);
    for (int row : {0, 1, 109}) {
        EXPECT_EQ(Rows()->Cell(row, 0), QString::number(110 - row));
        const sim::Pet& pet = stored[static_cast<std::size_t>(row)];
        EXPECT_EQ(Rows()->Cell(row, 1), QStringLiteral("%1").arg(pet.species, 3, 10, QChar('0')));
        EXPECT_EQ(Rows()->Cell(row, 3), QString::number(pet.level));
        EXPECT_EQ(Rows()->Cell(row, 4),
                  QStringLiteral("%1").arg(pet.id1, 8, 16, QChar('0')).toUpper());
        EXPECT_EQ(Rows()->Cell(row, 5),
                  QStringLiteral("%1").arg(pet.id2, 8, 16, QChar('0')).toUpper());
    }
    EXPECT_EQ(Rows()->Cell(0, 2), QStringLiteral("喵呜"));

    // The bag is asked for once the list is shown, and only while its window exists.
    const auto listed = Between(FramesUntilMarker(), kWarehouseList);
    ASSERT_FALSE(listed.empty());
    const std::vector<sim::ZoneFrame> afterList(listed.begin() + 1, listed.end());
    const auto bagRequests =
        std::count_if(afterList.begin(), afterList.end(),
                      [](const sim::ZoneFrame& f) { return f.command == kPetBagList; });
    EXPECT_EQ(bagRequests, petBagWindow ? 1 : 0);
    if (petBagWindow) {
        const auto bag =
            std::find_if(afterList.begin(), afterList.end(),
                         [](const sim::ZoneFrame& f) { return f.command == kPetBagList; });
        EXPECT_GE(bag->received - lastListWrite->sent, 10ms);
    }
}

INSTANTIATE_TEST_SUITE_P(PetBagWindow, WarehouseListOnSimulator, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Open" : "Closed";
                         });

TEST_F(WarehouseOnSimulator, AListCutShortClearsTheRowsAndIsAskedForOnceMore) {
    Start({.warehousePets = 3});
    OpenWarehouse(3);

    // The next list loses the end of its last entry; the one asked for after it gets no answer,
    // so that the cleared list stays visible.
    int lists = 0;
    simulator->SetReplyHook([&lists](const sim::ZoneFrame& request, sim::Outgoing& answer) {
        if (request.command != kWarehouseList)
            return;
        if (++lists == 1)
            answer.writes = {answer.writes.front().chopped(8)};
        else
            answer.writes.clear();
    });
    Warehouse()->MenuItem(QStringLiteral("刷新"))->trigger();
    ASSERT_TRUE(simulator->WaitForFrameCount(kWarehouseList, 3, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows()->RowCount() == 0; }, kWait));

    // Nothing more follows the one new request.
    RequestPetBag(ctx.sender);
    ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, 1, kWait));
    EXPECT_EQ(simulator->FramesWithCommand(kWarehouseList).size(), 3u);
    EXPECT_EQ(Rows()->RowCount(), 0);
    EXPECT_EQ(ctx.automation.warehouseBusy.load(), 0);
}

class TakeAlongOnSimulator : public WarehouseOnSimulator,
                             public testing::WithParamInterface<bool> {};

TEST_P(TakeAlongOnSimulator, SendsBothRequestsRemovesTheRowAndAsksForTheBag) {
    const bool petBagWindow = GetParam();
    // Twice the game's time, so that the pauses stand out from the delivery of the frames.
    SetTimeScale(2.0);
    Start({.bagPets = 2, .warehousePets = 110});
    if (petBagWindow)
        windows->Open(ui::WindowKind::PetBag, false);
    OpenWarehouse(110);
    const sim::Pet pet = simulator->WorldState().warehouse[5];
    const int row = RowWithId(pet);
    ASSERT_EQ(row, 5);
    Rows()->SelectRow(row);

    const std::size_t bagRequests = simulator->FramesWithCommand(kPetBagList).size();
    const auto chosen = sim::Clock::now();
    Warehouse()->MenuItem(QStringLiteral("带走"))->trigger();
    EXPECT_EQ(Rows()->RowCount(), 109);
    EXPECT_EQ(RowWithId(pet), -1);
    // The requests follow the pauses, after the handler has returned.
    ASSERT_TRUE(simulator->WaitForFrameCount(kTakeAlong, 1, kWait));
    if (petBagWindow) {
        ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, bagRequests + 1, kWait));
    }

    const auto sent = Between(FramesUntilMarker(), kBeforeTakeAlong);
    ASSERT_EQ(sent.size(), petBagWindow ? 3u : 2u);
    EXPECT_EQ(sent[0].command, kBeforeTakeAlong);
    EXPECT_EQ(sent[0].payload, QByteArray::fromHex("00000000"));
    EXPECT_EQ(sent[1].command, kTakeAlong);
    EXPECT_EQ(sent[1].payload,
              QByteArray::fromHex("0000") + Address(pet) + QByteArray::fromHex("00"));
    // The pauses of 10 and 500 ms of the game's clock (twice as long here) lie between the
    // choice and the frames' arrival; the first frame left at once.
    EXPECT_GE(sent[1].received - chosen, 20ms);
    if (petBagWindow) {
        EXPECT_EQ(sent[2].command, kPetBagList);
        EXPECT_GE(sent[2].received - chosen, 1020ms);
    }

    // The list that follows no longer holds the pet; the bag does.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Rows()->RowCount() == 109 && ctx.automation.warehouseBusy.load() == 0; },
        kWait));
    EXPECT_EQ(RowWithId(pet), -1);
    const sim::World world = simulator->WorldState();
    EXPECT_EQ(Find(world.warehouse, pet), world.warehouse.end());
    EXPECT_NE(Find(world.bag, pet), world.bag.end());
}

INSTANTIATE_TEST_SUITE_P(PetBagWindow, TakeAlongOnSimulator, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Open" : "Closed";
                         });

TEST_F(WarehouseOnSimulator, ReleaseSendsOneRequestAndRemovesTheRow) {
    Start({.bagPets = 2, .warehousePets = 3});
    windows->Open(ui::WindowKind::PetBag, false);
    OpenWarehouse(3);
    const sim::Pet pet = simulator->WorldState().warehouse[1];
    Rows()->SelectRow(RowWithId(pet));

    Warehouse()->MenuItem(QStringLiteral("放生"))->trigger();
    EXPECT_EQ(Rows()->RowCount(), 2);
    EXPECT_EQ(RowWithId(pet), -1);

    const auto sent = Between(FramesUntilMarker(), kReleasePet);
    ASSERT_EQ(sent.size(), 1u) << "nothing but the release";
    EXPECT_EQ(sent[0].payload, QByteArray::fromHex("0000") + Address(pet));

    // The refreshed list asks for the bag a second time.
    ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, 2, kWait));
    EXPECT_EQ(Rows()->RowCount(), 2);
    const sim::World world = simulator->WorldState();
    EXPECT_EQ(Find(world.warehouse, pet), world.warehouse.end());
    EXPECT_EQ(Find(world.bag, pet), world.bag.end());
}

TEST_F(WarehouseOnSimulator, WithoutASelectedRowTheActionsSendNothing) {
    Start({.warehousePets = 3});
    OpenWarehouse(3);
    Rows()->clearSelection();
    const std::size_t framesBefore = simulator->FrameCount();
    for (const char* item : {"查看", "带走", "放生"})
        Warehouse()->MenuItem(QString::fromUtf8(item))->trigger();
    const auto all = FramesUntilMarker();
    EXPECT_EQ(all.size(), framesBefore + 1) << "only the marker";
    EXPECT_EQ(Rows()->RowCount(), 3);
}

TEST_F(WarehouseOnSimulator, ViewShowsSkillsGenderAndTheCachedPicture) {
    Start({.warehousePets = 3});
    OpenWarehouse(3);
    // The demo world's first stored pets: 002 (male, two skills) and 989 (female, three).
    const auto viewed = [&](int row) {
        Rows()->SelectRow(row);
        Q_EMIT Rows()->itemDoubleClicked(Rows()->topLevelItem(row), 0);
    };
    viewed(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Warehouse()->PetPicture()->HasPicture(); }, kWait));
    const auto details = simulator->FramesWithCommand(kStoredPetDetails);
    ASSERT_EQ(details.size(), 1u);
    const sim::Pet first = simulator->WorldState().warehouse[0];
    EXPECT_EQ(details[0].payload, QByteArray::fromHex("00010000") + Address(first));

    struct Shown {
        QString name;
        QString pp;
    };
    const auto skills = [&] {
        std::vector<Shown> shown;
        for (int skill = 1; skill <= 4; ++skill)
            shown.push_back(
                {Warehouse()->SkillName(skill)->text(), Warehouse()->SkillPp(skill)->text()});
        return shown;
    };
    auto shown = skills();
    EXPECT_EQ(shown[0].name, QStringLiteral("猫之手"));
    EXPECT_EQ(shown[0].pp, QStringLiteral("30"));
    EXPECT_EQ(shown[1].name, QStringLiteral("能力变强"));
    EXPECT_EQ(shown[1].pp, QStringLiteral("20"));
    for (int skill : {2, 3}) {
        EXPECT_TRUE(shown[static_cast<std::size_t>(skill)].name.isEmpty());
        EXPECT_TRUE(shown[static_cast<std::size_t>(skill)].pp.isEmpty());
    }
    EXPECT_EQ(Warehouse()->BackPicture()->BackgroundColor(), QColor(0, 0, 255));
    QFile cached(Cached("002"));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_GE(cached.size(), 100);
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/002-.png"), 1);

    // A female pet with three skills; the right button offers the menu that views it.
    Rows()->SelectRow(1);
    QTest::mousePress(Rows()->viewport(), Qt::RightButton, {},
                      Rows()->visualItemRect(Rows()->topLevelItem(1)).center());
    EXPECT_TRUE(Warehouse()->Menu()->isVisible());
    Warehouse()->Menu()->hide();
    Warehouse()->MenuItem(QStringLiteral("查看"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Warehouse()->SkillName(3)->text() == QStringLiteral("火焰喷发"); }, kWait));
    shown = skills();
    EXPECT_EQ(shown[0].name, QStringLiteral("合金战神"));
    EXPECT_EQ(shown[1].pp, QStringLiteral("10"));
    EXPECT_TRUE(shown[3].name.isEmpty());
    EXPECT_EQ(Warehouse()->BackPicture()->BackgroundColor(), QColor(255, 0, 0));
    EXPECT_TRUE(QFile::exists(Cached("989")));

    // The first pet again: its picture comes from the cache.
    viewed(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Warehouse()->SkillName(1)->text() == QStringLiteral("猫之手"); }, kWait));
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/002-.png"), 1);
}

TEST_F(WarehouseOnSimulator, ClosingTheWindowWhileThePictureComesIsHarmless) {
    Start({.warehousePets = 3});
    OpenWarehouse(3);
    // The picture is held back until the window has been closed.
    auto asked = std::make_shared<std::atomic<bool>>(false);
    auto answer = std::make_shared<std::atomic<bool>>(false);
    simulator->SetWebHook([asked, answer](const sim::WebRequest& request) {
        if (request.path.startsWith("/res/combat/icons/")) {
            asked->store(true);
            while (!answer->load())
                QThread::msleep(1);
        }
        return std::optional<sim::WebAnswer>();
    });
    // The details handler waits for the picture inside this timer's event loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!asked->load())
            return;
        if (ui::WarehouseWindow* window = Warehouse())
            window->close();
        answer->store(true);
    });
    closer.start(5);
    Rows()->SelectRow(0);
    Warehouse()->MenuItem(QStringLiteral("查看"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answer->load() && !windows->Exists(ui::WindowKind::Warehouse); }, kWait));
    // The handler has returned; the picture went to the cache only.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Cached("002")); }, kWait));
    answer->store(true);
}

// The window closes during the pauses after "带走": both requests still follow once, nothing
// else does, and the window opened next shows the new list only.
TEST_F(WarehouseOnSimulator, ClosingTheWindowDuringTheTakeAlongPausesIsHarmless) {
    SetTimeScale(0.2);
    Start({.bagPets = 2, .warehousePets = 3});
    windows->Open(ui::WindowKind::PetBag, false);
    OpenWarehouse(3);
    const sim::Pet pet = simulator->WorldState().warehouse[1];
    Rows()->SelectRow(RowWithId(pet));
    const std::size_t from = simulator->FrameCount();

    Warehouse()->MenuItem(QStringLiteral("带走"))->trigger();
    ASSERT_TRUE(simulator->WaitForFrameCount(kTakeAlong, 1, kWait));
    delete windows->Window(ui::WindowKind::Warehouse);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Exists(ui::WindowKind::Warehouse); }));
    // Well past the pause of 500 ms of the game's clock.
    QTest::qWait(ScaledMs(1000));

    const std::vector<sim::ZoneFrame> frames = simulator->Frames();
    std::vector<std::uint32_t> sent;
    for (std::size_t i = from; i < frames.size(); ++i)
        sent.push_back(frames[i].command);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{kBeforeTakeAlong, kTakeAlong, kPetBagList}));

    OpenWarehouse(2);
    EXPECT_EQ(RowWithId(pet), -1);
    EXPECT_TRUE(model.Selected() == std::nullopt);
}

} // namespace
