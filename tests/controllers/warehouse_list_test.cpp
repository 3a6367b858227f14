// The warehouse window against the game simulator: the list and the take-along and release
// actions, seen on the simulator's record.

#include "util/gbk.h"
#include "warehouse_fixture.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace xy;
using namespace std::chrono_literals;
using namespace xy::warehouse_test;

namespace {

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

// The server counts more pets than a list holds and may send a 0x000B0512 packet right behind
// it: the list shows what it holds and the bag is asked for, as after any complete list. A list
// packet that ends inside an entry ends there when the 0x000B0512 header follows within that
// entry (at most six of its bytes before it), in the same read or the next; with more, or with
// nothing behind it, it is broken and asked for once more.
struct ShortListCase {
    const char* name;
    int cutBytes;    // taken off the last entry, and off the payload length with them
    int markerWrite; // the write that carries the 0x000B0512 packet: 0 the list's, 1 the next,
                     // -1 none
    int rows;        // shown; 0: broken
    bool broken = rows == 0;
};

void PrintTo(const ShortListCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortListOnSimulator : public WarehouseOnSimulator,
                             public testing::WithParamInterface<ShortListCase> {};

TEST_P(ShortListOnSimulator, ShowsTheRowsItHoldsAndAsksForNoListAgain) {
    const ShortListCase& c = GetParam();
    Start({.bagPets = 2, .warehousePets = 3});
    windows->Open(ui::WindowKind::PetBag, false);
    // The simulator's lists are held back; the test sends them as such a server would.
    struct Held {
        std::mutex mutex;
        QList<QByteArray> lists;
    };
    auto held = std::make_shared<Held>();
    simulator->SetReplyHook([held](const sim::ZoneFrame& request, sim::Outgoing& answer) {
        if (request.command != kWarehouseList)
            return;
        const std::lock_guard lock(held->mutex);
        held->lists.append(answer.writes.value(0));
        answer.writes.clear();
    });
    main->WarehouseButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::lock_guard lock(held->mutex);
            return !held->lists.isEmpty();
        },
        kWait));
    QByteArray list = [&] {
        const std::lock_guard lock(held->mutex);
        return held->lists.front();
    }();
    ASSERT_EQ(list.size(), 34 + 3 * 14);
    qToBigEndian<quint16>(5, list.data() + 32); // the pet count
    list.chop(c.cutBytes);
    qToBigEndian<quint32>(static_cast<quint32>(list.size() - 20), list.data() + 16);
    const QByteArray marker = QByteArray::fromHex("95270000000B0512") + list.mid(8, 4) +
                              QByteArray::fromHex("0000000000000004000000FF");
    QList<QByteArray> writes = {list};
    if (c.markerWrite == 0)
        writes.front() += marker;
    else if (c.markerWrite == 1)
        writes.append(marker);
    simulator->SendWrites(writes, 100);

    if (c.broken) {
        ASSERT_TRUE(simulator->WaitForFrameCount(kWarehouseList, 2, kWait));
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Rows()->RowCount() == c.rows; }, kWait));
        for (int row = 0; row < c.rows; ++row) {
            EXPECT_EQ(Rows()->Cell(row, 0), QString::number(5 - row));
            EXPECT_EQ(RowWithId(simulator->WorldState().warehouse[static_cast<std::size_t>(row)]),
                      row);
        }
        ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, 1, kWait));
        const auto listWrites = simulator->Writes();
        const auto listWrite =
            std::find_if(listWrites.begin(), listWrites.end(),
                         [](const sim::ZoneWrite& w) { return w.command == kWarehouseList; });
        ASSERT_NE(listWrite, listWrites.end());
        EXPECT_GE(simulator->FramesWithCommand(kPetBagList)[0].received - listWrite->sent, 10ms);
    }

    // Whatever the client sent in answer to the list is on the record before this marker.
    const std::size_t bagRequests = simulator->FramesWithCommand(kPetBagList).size();
    RequestPetBag(ctx.sender);
    ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, bagRequests + 1, kWait));
    EXPECT_EQ(simulator->FramesWithCommand(kWarehouseList).size(), c.broken ? 2u : 1u);
    EXPECT_EQ(bagRequests, c.broken ? 0u : 1u);
    EXPECT_EQ(Rows()->RowCount(), c.rows);
    EXPECT_EQ(ctx.automation.warehouseBusy.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ShortListOnSimulator,
    testing::Values(ShortListCase{"EndPacketInTheSameRead", 0, 0, 3},
                    ShortListCase{"EndPacketInTheNextRead", 0, 1, 3},
                    ShortListCase{"NoEndPacket", 0, -1, 3},
                    ShortListCase{"CutWithSixBytesBeforeTheEndPacket", 8, 0, 2},
                    ShortListCase{"CutWithOneByteBeforeTheEndPacket", 13, 0, 2},
                    ShortListCase{"CutWithTheEndPacketInTheNextRead", 8, 1, 2},
                    ShortListCase{"CutWithNoEndPacket", 8, -1, 0},
                    ShortListCase{"CutWithSevenBytesBeforeTheEndPacket", 7, 0, 0},
                    ShortListCase{"CutWithThirteenBytesBeforeTheEndPacket", 1, 0, 0}),
    [](const testing::TestParamInfo<ShortListCase>& info) { return std::string(info.param.name); });

// A server whose lists all come broken (cut inside an entry, the 0x000B0512 header straddling
// it) is asked at most once a second; after five broken answers in a row the status log says so
// and nothing more is asked until the player asks. The player's asks go out at once.
TEST_F(WarehouseOnSimulator, BrokenListsAreAskedForAtMostOnceASecondAndFiveTimesInARow) {
    SetTimeScale(0.25);
    Start({.warehousePets = 3});
    auto breakLists = std::make_shared<std::atomic<bool>>(true);
    simulator->SetReplyHook([breakLists](const sim::ZoneFrame& request, sim::Outgoing& answer) {
        if (request.command != kWarehouseList || !*breakLists || answer.writes.isEmpty())
            return;
        QByteArray list = answer.writes.front();
        list.chop(7); // seven bytes of the last entry are left
        qToBigEndian<quint32>(static_cast<quint32>(list.size() - 20), list.data() + 16);
        list += QByteArray::fromHex("95270000000B0512") + list.mid(8, 4) +
                QByteArray::fromHex("0000000000000004000000FF");
        answer.writes = {list};
    });
    main->WarehouseButton()->click();
    ASSERT_TRUE(simulator->WaitForFrameCount(kWarehouseList, 5, kWait));
    const Text gaveUp = GBK("仓库列表连续 5 次不完整，不再自动重新请求；请点击“刷新”再试");
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Content().find(gaveUp) != Text::npos; }, kWait));
    QTest::qWait(ScaledMs(4000));
    auto requests = simulator->FramesWithCommand(kWarehouseList);
    ASSERT_EQ(requests.size(), 5u);
    const auto gap = ScaledDuration(play::WarehouseController::kListRequestGapMs);
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].received - requests[i - 1].received, gap - 30ms) << i;
    EXPECT_EQ(Rows()->RowCount(), 0);
    EXPECT_EQ(log.Content().find(gaveUp), log.Content().rfind(gaveUp));

    // The player asks: a whole list now shows.
    *breakLists = false;
    Warehouse()->MenuItem(QStringLiteral("刷新"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows()->RowCount() == 3; }, kWait));
    EXPECT_EQ(simulator->FramesWithCommand(kWarehouseList).size(), 6u);
    // Three clicks within the second: three requests, each at once.
    for (int click = 0; click < 3; ++click)
        Warehouse()->MenuItem(QStringLiteral("刷新"))->trigger();
    ASSERT_TRUE(simulator->WaitForFrameCount(kWarehouseList, 9, kWait));
    QTest::qWait(ScaledMs(2500));
    EXPECT_EQ(simulator->FramesWithCommand(kWarehouseList).size(), 9u);
    EXPECT_EQ(Rows()->RowCount(), 3);
}

// The player's "仓库" and "刷新" are sent as they are clicked, however close together: each has
// reached the server before a packet sent right after the clicks.
TEST_F(WarehouseOnSimulator, ThePlayersAsksForTheListGoOutAtOnce) {
    Start({.warehousePets = 3});
    main->WarehouseButton()->click(); // opens the window
    main->WarehouseButton()->click(); // hides it
    main->WarehouseButton()->click(); // shows it again
    for (int click = 0; click < 3; ++click)
        Warehouse()->MenuItem(QStringLiteral("刷新"))->trigger();
    RequestPetBag(ctx.sender);
    ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, 1, kWait));
    std::vector<std::uint32_t> sent;
    for (const sim::ZoneFrame& frame : simulator->Frames())
        if (frame.command == kWarehouseList || frame.command == kPetBagList)
            sent.push_back(frame.command);
    std::vector<std::uint32_t> expected(6, kWarehouseList);
    expected.push_back(kPetBagList);
    EXPECT_EQ(sent, expected);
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

} // namespace
