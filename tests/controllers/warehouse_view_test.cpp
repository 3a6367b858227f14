// The warehouse window against the game simulator: the detail area and closing the window while
// answers are still coming.

#include "warehouse_fixture.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;
using namespace xy::warehouse_test;

namespace {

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
