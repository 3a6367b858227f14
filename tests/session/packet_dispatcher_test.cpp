/*
 * Checks which handler each inbound packet reaches, and which packets set flags, write the log or
 * send a request instead. The route table passes text straight to OnChunkText, past the framer, so
 * it can use lengths and cuts that have no byte form. Most later tests use Feed, where the framer
 * first cuts the bytes into packets. The fixture's handlers append to calls, which is compared in
 * order; window flags and busy counters have to be set before the chunk they should affect.
 */
#include "dispatch_fixture.h"
#include "packet_texts.h"
#include "util/gbk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace xy;
using xy::test::PacketOfLength;
using xy::test::PacketWithBody;

namespace {

using xy::test::Call;
using xy::test::Dispatch;

// Start of a body whose length field, 0000000A, announces ten payload bytes: the last sixteen
// zeros are eight of them and the 0064 appended below is the other two.
const Text kOnline = "000000000000000A0000000000000000";
// Eleven bytes, announced below as 0000000B; the next text is thirty, announced as 0000001E. Text
// and length field have to change together.
const Text kRequestFailed = "1CC7EBC7F3CAA7B0DCA3A1";
const Text kOveruse = "B9FDD3DAC6B5B7B1A3ACD0A1B3E8CEEFC3C7D2B2BBE1C0DBB5C4C5B6A3A1";

// One row of the route table: the chunks go in one after another and expected lists all the calls
// they cause, in order. The defaults mean open windows and idle handlers.
struct RouteCase {
    std::string name;
    std::vector<Text> chunks;
    std::vector<Call> expected;
    bool petBagWindow = true;
    bool warehouseWindow = true;
    int petBagBusy = 0;
    int warehouseBusy = 0;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<RouteCase> RouteCases() {
    // A carried packet starts at character 57. With 150 characters nothing is passed on; with 151
    // the login handler gets the last 95.
    const Text carried150 = PacketOfLength("00010002", 150);
    const Text carried151 = PacketOfLength("00010002", 151, 'C');
    const Text login = PacketOfLength("00030001", 260);
    const Text scene = PacketOfLength("00030004", 80);
    const Text details = PacketOfLength("00030015", 200);
    // The same body under three codes, because this route is found by the body. Under 00030004 the
    // scene handler is called first and the online one second; under 12345678, which has no route
    // of its own, only the online one is called.
    const Text onlineAsOwn = PacketWithBody("00030033", kOnline + "0064");
    const Text onlineAsScene = PacketWithBody("00030004", kOnline + "0064");
    const Text onlineAsAnything = PacketWithBody("12345678", kOnline + "0064");
    const Text wild = PacketOfLength("000F0004", 120);
    const Text bag = PacketOfLength("000B0069", 600);
    const Text bagFailed = PacketWithBody("000B0069", "00000000"
                                                      "0000000B" +
                                                          kRequestFailed);
    const Text stored = PacketOfLength("000B0012", 300);
    // Holding starts at 2880 characters: 2879 goes to the handler at once. An odd length has no
    // byte form, so it can be given only as text.
    const Text warehouse2879 = PacketOfLength("000B0067", 2879);
    const Text warehouse2880 = PacketOfLength("000B0067", 2880, 'A');
    // Eight characters, too few to contain a whole command code, so alone it matches no route and
    // appears only as the tail of a held list.
    const Text rest = "5B5B5B5B";
    const Text skills = PacketOfLength("000B000D", 90);
    const Text battle = PacketOfLength("000B0001", 100);
    const Text battleOveruse = PacketWithBody("000B0001", "00000000"
                                                          "0000001E" +
                                                              kOveruse);
    // OnChunkText does not cut its input, so this pair is routed by the first code and handed over
    // whole.
    const Text bagThenScene = bag + scene;
    // In the row with two long lists, the second chunk of 2882 characters completes the held one,
    // giving a call of 5762, and is then held itself until rest brings it to 2890.
    return {
        {"carried packet of 150 characters is ignored", {carried150}, {}},
        {"carried packet of 151 passes 57 to 151",
         {carried151},
         {{"login", carried151.substr(56)}}},
        {"login reply", {login}, {{"login", login}}},
        {"scene change", {scene}, {{"scene", scene}}},
        {"player details", {details}, {{"details", details}}},
        {"online time", {onlineAsOwn}, {{"online", onlineAsOwn}}},
        {"online time pattern under another code",
         {onlineAsAnything},
         {{"online", onlineAsAnything}}},
        {"online time pattern also matches its code",
         {onlineAsScene},
         {{"scene", onlineAsScene}, {"online", onlineAsScene}}},
        {"wild monsters", {wild}, {{"wild", wild}}},
        {"pet bag list", {bag}, {{"bag", bag}}},
        {"pet bag list while the window is closed", {bag}, {}, false},
        {"pet bag list while the bag is busy", {bag}, {}, true, true, 1},
        {"pet bag request failed", {bagFailed}, {}},
        {"stored pet details", {stored}, {{"stored", stored}}},
        {"stored pet details while the warehouse is closed", {stored}, {}, true, false},
        {"warehouse list of 2879 goes at once", {warehouse2879}, {{"warehouse", warehouse2879}}},
        {"warehouse list of 2880 is held and joined with the next chunk",
         {warehouse2880, rest},
         {{"warehouse", warehouse2880 + rest}}},
        {"the completing chunk is also routed on its own, in table order",
         {warehouse2880, scene},
         {{"scene", scene}, {"warehouse", warehouse2880 + scene}}},
        {"a second long list completes the first and is held itself",
         {warehouse2880, warehouse2880 + "11", rest},
         {{"warehouse", warehouse2880 + warehouse2880 + "11"},
          {"warehouse", warehouse2880 + "11" + rest}}},
        {"warehouse list while the warehouse is busy", {warehouse2879}, {}, true, true, 0, 1},
        {"skill candidates", {skills}, {{"skills", skills}}},
        {"battle reply without the over-use notice", {battle}, {}},
        {"two packets in one chunk go by the first", {bagThenScene}, {{"bag", bagThenScene}}},
        {"shorter than 16 characters", {"95270000000B006"}, {}},
        {"empty chunk", {""}, {}},
        {"header only", {"9527000000030004"}, {{"scene", "9527000000030004"}}},
    };
}

class DispatchTable : public Dispatch, public testing::WithParamInterface<RouteCase> {};

TEST_P(DispatchTable, RoutesInTableOrder) {
    const RouteCase& c = GetParam();
    petBagWindow = c.petBagWindow;
    warehouseWindow = c.warehouseWindow;
    petBagBusy = c.petBagBusy;
    warehouseBusy = c.warehouseBusy;
    for (const Text& chunk : c.chunks)
        dispatcher.OnChunkText(chunk);
    // Has to stop the test on a mismatch, because the loop below indexes expected by the size of
    // calls.
    ASSERT_EQ(calls.size(), c.expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, c.expected[i].first) << i;
        EXPECT_EQ(calls[i].second, c.expected[i].second) << calls[i].first;
    }
    EXPECT_EQ(battleOver.load(), 0);
    EXPECT_EQ(suspended.load(), 0);
    EXPECT_EQ(log.Content(), "");
    EXPECT_EQ(wire.data(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Routes, DispatchTable, testing::ValuesIn(RouteCases()));

TEST_F(Dispatch, BattleOverSetsTheFlagAndRequestsTheBagOnce) {
    session.Replace({.loginKey = {},
                     .accountNumber = "123456",
                     .sessionPrefix = "0001E240",
                     .awardQueryTail = {}});
    Feed(HexToBytes(PacketOfLength("000B0004", 64)));
    EXPECT_EQ(battleOver.load(), 1);
    EXPECT_EQ(suspended.load(), 0);
    // 24 bytes: the bag list's code, the session prefix, lead word 0, length 4 and four zero
    // bytes. The exact match also rules out a second request.
    EXPECT_EQ(wire.data(), QByteArray::fromHex("95270000000B00690001E240000000000000000400000000"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, OveruseNoticeSuspendsEndsTheBattleAndLogs) {
    dispatcher.OnChunkText(PacketWithBody("000B0001", "00000000"
                                                      "0000001E" +
                                                          kOveruse));
    // The notice ends the battle as 000B0004 does, but it also suspends and sends no bag request.
    // The same code without the notice changes neither flag in the table above.
    EXPECT_EQ(battleOver.load(), 1);
    EXPECT_EQ(suspended.load(), 1);
    EXPECT_EQ(log.Content(), GBK("·由于刷级太快，您的账号被封停1个小时\r\n\r\n"));
    EXPECT_EQ(wire.data(), QByteArray());
}

// A read is cut into packets by their payload lengths: packets the network joined or split are
// each routed once, whole, in order.
TEST_F(Dispatch, TwoPacketsInOneReadAreBothHandled) {
    const Text battleOverPacket = PacketOfLength("000B0004", 64);
    const Text bag = PacketOfLength("000B0069", 300);
    Feed(HexToBytes(battleOverPacket + bag));
    EXPECT_EQ(battleOver.load(), 1);
    // No session is set here, so the prefix's four bytes are absent and the request is 20 bytes
    // instead of 24.
    EXPECT_EQ(wire.data().toHex().toUpper(),
              QByteArray("95270000000B0069000000000000000400000000"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Call("bag", bag));
}

TEST_F(Dispatch, APacketInOneByteReadsIsHandledOnceWhole) {
    const Text scene = PacketOfLength("00030004", 120);
    const Bytes bytes = HexToBytes(scene);
    // Sixty reads of one byte. The check stands before Feed, so it shows that the first 59 bytes
    // cause no call.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_TRUE(calls.empty()) << i;
        Feed(std::string_view(bytes).substr(i, 1));
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Call("scene", scene));
    EXPECT_EQ(framer.Pending(), 0u);
}

TEST_F(Dispatch, BytesBeforeAPacketGoOnAsTheyCameAndThePacketIsStillHandled) {
    const Text details = PacketOfLength("00030015", 200);
    Feed(HexToBytes("0102030405060708090A0B0C0D0E0F1011" + details));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Call("details", details));
}

TEST_F(Dispatch, APacketClaimingFourGibibytesIsOneChunkAndHoldsNothingUp) {
    // Lead word 0, payload length FFFFFFFF: nothing waits for that; the read is routed as it is.
    const Text huge = PacketWithBody("00030004", "00000000FFFFFFFF0102");
    Feed(HexToBytes(huge));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Call("scene", huge));
    EXPECT_EQ(framer.Pending(), 0u);
    // Had the first read been kept until its claimed length arrived, this packet would be
    // swallowed as its payload.
    const Text details = PacketOfLength("00030015", 200);
    Feed(HexToBytes(details));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], Call("details", details));
}

TEST_F(Dispatch, AnIncompletePacketGivenUpIsRoutedAsItIs) {
    const Text scene = PacketOfLength("00030004", 120);
    Feed(HexToBytes(scene.substr(0, 60)));
    // 60 characters are 30 bytes: the 20 header bytes and 10 of the 40 payload bytes announced.
    EXPECT_EQ(framer.Pending(), 30u);
    dispatcher.OnPackets(framer.GiveUpPending());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Call("scene", scene.substr(0, 60)));
    // A fresh start: the next packet is not joined to the given-up one.
    Feed(HexToBytes(scene));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], Call("scene", scene));
}

TEST_F(Dispatch, ALoginReplyCarriedInAFramedPacketReachesTheLoginHandler) {
    const Text reply = PacketOfLength("00030001", 260);
    // Eight zero bytes precede the reply, so the length is 8 + 130 = 138, or 0000008A. After 40
    // header characters and those 16, the reply starts at character 57.
    const std::size_t payloadBytes = 8 + reply.size() / 2;
    char length[17];
    std::snprintf(length, sizeof length, "%08zX", payloadBytes);
    const Text carrier =
        PacketWithBody("00010002", ConcatTexts("00000000", length, "0000000000000000", reply));
    const Text details = PacketOfLength("00030015", 200);
    Feed(HexToBytes(carrier + details));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], Call("login", reply));
    EXPECT_EQ(calls[1], Call("details", details));
}

TEST_F(Dispatch, PacketsThatArriveWhileAHandlerPumpsStartInTheirOrder) {
    // The scene handler lets the next read in, as a handler inside a pause does.
    const Text scene = PacketOfLength("00030004", 120);
    const Text details = PacketOfLength("00030015", 200);
    const Text wild = PacketOfLength("000F0004", 100);
    bool nested = false;
    dispatcher.Routes().onSceneChange = [&](Text packetText) {
        calls.emplace_back("scene", std::move(packetText));
        if (!nested) {
            nested = true;
            // Runs inside the outer Feed, when details is already cut from that read but not yet
            // routed. Routing wild on the spot would give scene, wild, details; it has to queue
            // behind details.
            Feed(HexToBytes(wild));
        }
    };
    Feed(HexToBytes(scene + details));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, "scene");
    EXPECT_EQ(calls[1], Call("details", details));
    EXPECT_EQ(calls[2], Call("wild", wild));
}

TEST_F(Dispatch, MissingHandlersAndWindowTestsDropTheirMessages) {
    dispatcher.Routes() = InboundRoutes{};
    // 3000 characters is past the 2880 at which holding starts, so the warehouse list would be
    // held here if its window counted as open.
    for (const char* command : {"00030001", "00030004", "000B0069", "000B0067", "000B0012"})
        dispatcher.OnChunkText(PacketOfLength(command, 3000));
    dispatcher.OnChunkText(PacketOfLength("00010002", 400));
    EXPECT_FALSE(dispatcher.Holding()); // the warehouse window counts as closed
    EXPECT_TRUE(calls.empty());
}

} // namespace
