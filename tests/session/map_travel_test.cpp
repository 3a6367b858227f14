// Travel requests on the wire (a buffer) and in the status log.

#include "session/map_travel.h"
#include "util/gbk.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace xy;

namespace {

class MapTravel : public testing::Test {
protected:
    // The prefix 0001E240 is account number 123456 in hex, and the sender puts it in each header
    // checked below. The buffer is opened first because it takes the place of the socket.
    void SetUp() override {
        ctx.session.Replace({.loginKey = "00",
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        wire.open(QIODevice::WriteOnly);
        ctx.sender.SetConnection(&wire);
    }

    RunContext ctx;
    StatusLog log;
    QBuffer wire;
};

TEST_F(MapTravel, SendsTheCurrentAndThePaddedDestinationMap) {
    struct Case {
        Text current;
        Text id;
        Text destination;
        const char* payload;
    };
    // The id is decimal and travels as four hex digits: 20101 is 4E85, and 5 is padded to 0005.
    // The payload is the current map, the destination, then a fixed tail, 10 bytes together, hence
    // 0000000A in the header.
    const Case cases[] = {
        {"0048", "20101", "4E85", "00484E85000000000001"},
        {"0048", "10000", "2710", "00482710000000000001"},
        {"4E85", "5", "0005", "4E850005000000000001"},
    };
    for (const Case& c : cases) {
        wire.buffer().clear();
        // QBuffer writes at its current position, so clearing the data alone would leave the next
        // packet at the old offset.
        wire.seek(0);
        Text number = c.current;
        ctx.scene.Set({c.current, ConvertRadix(number, 16, 10), {}});
        EXPECT_EQ(TravelToMap(ctx, log, c.id), c.destination);
        EXPECT_EQ(wire.data(), QByteArray::fromHex("95270000000300040001E240000000000000000A") +
                                   QByteArray::fromHex(c.payload))
            << c.id;
    }
    EXPECT_EQ(log.Content(), "");
}

TEST_F(MapTravel, TheCurrentMapSendsNothing) {
    ctx.scene.Set({"0048", "72", GbkFromUtf8("竞技场大厅")});
    // The id comes back as it was given, not as 0048.
    EXPECT_EQ(TravelToMap(ctx, log, "72"), "72");
    EXPECT_EQ(wire.data(), QByteArray());
    EXPECT_EQ(log.Content(), GbkFromUtf8("·您正在当前地图哟\r\n\r\n"));
}

TEST_F(MapTravel, BeforeTheLoginReplyNothingIsSent) {
    // No scene has been set. The destination is still converted, 72 to 0048, although nothing is
    // sent.
    EXPECT_EQ(TravelToMap(ctx, log, "72"), "0048");
    EXPECT_EQ(wire.data(), QByteArray());
    EXPECT_EQ(log.Content(), GbkFromUtf8("·当前地图未知，暂不能传送\r\n\r\n"));
}

} // namespace
