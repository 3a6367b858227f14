// The warehouse list in the dispatcher: a long unframed chunk held for the next one, a whole
// list packet cut inside an entry held a moment for the packet that ends it, and what becomes of
// a held list while the window is closed or its handler busy.

#include "dispatch_fixture.h"
#include "packet_texts.h"
#include "util/gbk.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using xy::test::Call;
using xy::test::Dispatch;
using xy::test::kCutList;
using xy::test::PacketOfLength;
using xy::test::PacketWithBody;

namespace {

TEST_F(Dispatch, AHeldListWaitsWhileTheWarehouseIsClosedOrBusy) {
    const Text longList = PacketOfLength("000B0067", 2880);
    dispatcher.OnChunkText(longList);
    ASSERT_TRUE(dispatcher.Holding());
    warehouseWindow = false;
    dispatcher.OnChunkText("AA");
    warehouseWindow = true;
    warehouseBusy = 1;
    dispatcher.OnChunkText("BB");
    EXPECT_TRUE(calls.empty());
    warehouseBusy = 0;
    dispatcher.OnChunkText("CC");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].second, longList + "CC");
    EXPECT_FALSE(dispatcher.Holding());
}

TEST_F(Dispatch, AWarehouseListGoesToItsHandlerWholeInOneReadOrTwo) {
    // 140 whole entries after the count.
    const Text list = PacketOfLength("000B0067", 68 + 28 * 140);
    const Bytes bytes = HexToBytes(list);
    Feed(bytes);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Call("warehouse", list));

    Feed(std::string_view(bytes).substr(0, 1440));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(dispatcher.Holding());
    Feed(std::string_view(bytes).substr(1440));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], Call("warehouse", list));
}

// A whole list packet that ends inside an entry its count promises waits for the packet after it,
// in the same read or the next, which decides where the list ends: the handler gets both.
TEST_F(Dispatch, AListPacketEndingInsideAnEntryIsJoinedWithThePacketAfterIt) {
    const Text& cut = kCutList;
    const Text end = PacketWithBody("000B0512", "00000000"
                                                "00000004"
                                                "000000FF");
    for (const bool oneRead : {true, false}) {
        SCOPED_TRACE(oneRead ? "one read" : "two reads");
        calls.clear();
        if (oneRead) {
            Feed(HexToBytes(cut + end));
        } else {
            Feed(HexToBytes(cut));
            EXPECT_TRUE(calls.empty());
            EXPECT_TRUE(dispatcher.Holding());
            Feed(HexToBytes(end));
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], Call("warehouse", cut + end));
        EXPECT_FALSE(dispatcher.Holding());
    }
    // A whole list in entries goes at once, however many its count promises.
    const Text whole = PacketWithBody("000B0067", "00000000"
                                                  "0000001C"
                                                  "000000010001E24000000000"
                                                  "0005"
                                                  "000000020010000100000001"
                                                  "0A01");
    calls.clear();
    Feed(HexToBytes(whole));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Call("warehouse", whole));
}

// A whole list packet that ends inside an entry with nothing behind it, or with another packet
// behind it than the one that ends a list, is the broken list it looks like: its handler gets it
// alone, after the short wait or at once, and the other packet goes its own way (here the scene's,
// whose test comes first).
TEST_F(Dispatch, AListPacketEndingInsideAnEntryWithoutTheEndPacketIsHandledAlone) {
    const Text& cut = kCutList;
    const Text scene = PacketOfLength("00030004", 120);
    struct Case {
        const char* what;
        Text behind; // empty: nothing comes
        std::vector<Call> expected;
    };
    for (const Case& c :
         {Case{"nothing behind it", "", {Call("warehouse", cut)}},
          Case{
              "another packet behind it", scene, {Call("scene", scene), Call("warehouse", cut)}}}) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Feed(HexToBytes(cut));
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(dispatcher.Holding());
        if (!c.behind.empty())
            Feed(HexToBytes(c.behind));
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, 10000));
        EXPECT_EQ(calls, c.expected);
        EXPECT_FALSE(dispatcher.Holding());
        // Nothing is handed over twice once the wait would have ended.
        QTest::qWait(PacketDispatcher::kEndPacketWaitMs + 50);
        EXPECT_EQ(calls, c.expected);
    }
}

// While the warehouse handler is busy the held list waits on; once it is free the next wait's
// end hands it over.
TEST_F(Dispatch, AHeldListPacketOutwaitsABusyHandler) {
    const Text& cut = kCutList;
    Feed(HexToBytes(cut));
    warehouseBusy = 1;
    QTest::qWait(PacketDispatcher::kEndPacketWaitMs + 50);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(dispatcher.Holding());
    warehouseBusy = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, 10000));
    EXPECT_EQ(calls, std::vector<Call>{Call("warehouse", cut)});
}

TEST_F(Dispatch, AnUnframedLongWarehouseListIsStillHeldForTheNextChunk) {
    // A broken length makes the read unframed input: the held-list rule applies to it.
    Text list = PacketOfLength("000B0067", 2880);
    list.replace(32, 8, "7FFFFFFF");
    Feed(HexToBytes(list));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(dispatcher.Holding());
    Feed(std::string("\x01\xab", 2));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].second, list + "01AB");
    const Text shorter = PacketOfLength("000B0067", 68 + 28 * 100);
    Feed(HexToBytes(shorter));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].second, shorter);
}

} // namespace
