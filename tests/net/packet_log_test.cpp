/*
 * Sends packet texts through PacketSender and PacketDispatcher and checks what PacketLog keeps and
 * how FormatPacketRecord() prints it. Outbound packets enter at the sender, inbound ones at the
 * dispatcher, and both end as numbered records in the same log. The log keeps packets only while a
 * view is open or a sink is set, so a test opens the view first.
 */
#include "net/packet_codec.h"
#include "net/packet_log.h"
#include "net/packet_sender.h"
#include "session/packet_dispatcher.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace xy;

namespace {

constexpr std::int64_t kNoonMs = 1'700'000'000'123;

class PacketLogTest : public testing::Test {
protected:
    PacketLogTest() {
        // A fixed clock gives every record the same time, so whole lines can be compared.
        packets.SetClock([] { return kNoonMs; });
        wire.open(QIODevice::WriteOnly);
        sender.SetConnection(&wire);
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        // Sequence numbers start at 1, so 0 asks for everything still kept.
        for (const PacketRecord& record : packets.RecordsAfter(0))
            lines.push_back(FormatPacketRecord(record));
        return lines;
    }

    // The order matters: the log is built from the session, the sender from both, and the
    // dispatcher from the sender. The dispatcher is handed no PacketLog, so the sender is its link
    // to the one here.
    SessionValues session;
    PacketLog packets{&session};
    PacketSender sender{session, &packets};
    QBuffer wire;
    std::atomic<int> battleOver{0}, suspended{0}, petBagBusy{0}, warehouseBusy{0};
    StatusLog log;
    PacketDispatcher dispatcher{{battleOver, suspended, petBagBusy, warehouseBusy}, sender, log};
};

struct LineCase {
    std::string name;
    bool outbound;
    Text packetText;
    std::string expectedAfterTime;
};

TEST_F(PacketLogTest, EachDirectionHasItsLine) {
    // The number after the name is the length in bytes, half the count of digits. The failed
    // answer has a 20-byte header and 0B = 11 bytes of body, 1C and five two-byte characters,
    // which makes 31. Data that does not begin with 9527 has no command and shows dashes in its
    // place.
    const std::vector<LineCase> cases = {
        {"request the pet bag", true, "95270000000B00690001E240000000000000000400000000",
         " C->S 000B0069 PetBagList           24 "
         "95270000000B00690001E240000000000000000400000000"},
        {"a failed bag answer with its text", false,
         "95270000000B00690001E240000000000000000B1CC7EBC7F3CAA7B0DCA3A1",
         " S->C 000B0069 PetBagList           31 "
         "95270000000B00690001E240000000000000000B1CC7EBC7F3CAA7B0DCA3A1  | 请求失败！"},
        {"a code outside the list", false, "95270000123456780001E2400000000000000000",
         " S->C 12345678 Unknown              20 95270000123456780001E2400000000000000000"},
        {"the gateway preface", true, "7467775F6C375F666F72776172640D0A",
         " C->S -------- GatewayPreface       16 7467775F6C375F666F72776172640D0A"},
        {"the rest of a long list", false, "006A5A0000644401",
         " S->C -------- Continuation          8 006A5A0000644401"},
    };
    packets.SetViewOpen(true);
    for (const LineCase& c : cases) {
        if (c.outbound)
            sender.SendPacketText(c.packetText);
        else
            dispatcher.OnChunkText(c.packetText);
    }
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), cases.size());
    // The expected hour comes from the formatter itself; the test fixes only the width of 12
    // characters and the milliseconds, the 123 at the end of kNoonMs.
    const std::string time = FormatTimeOfDay(kNoonMs);
    EXPECT_EQ(time.size(), 12u);
    EXPECT_EQ(time.substr(8), ".123");
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i], time + cases[i].expectedAfterTime) << cases[i].name;
}

TEST_F(PacketLogTest, NothingIsKeptWhileNobodyListens) {
    sender.SendPacketText("95270000000B00690001E240000000000000000400000000");
    dispatcher.OnChunkText("95270000000B00690001E2400000000000000000");
    EXPECT_EQ(packets.Size(), 0u);
    EXPECT_FALSE(packets.Enabled());

    packets.SetViewOpen(true);
    dispatcher.OnChunkText("95270000000B00690001E2400000000000000000");
    packets.SetViewOpen(false);
    dispatcher.OnChunkText("95270000000B00690001E2400000000000000000");
    // The one record is the packet that came while the view was open. Closing the view stops new
    // records but does not erase the old ones.
    EXPECT_EQ(packets.Size(), 1u);
}

// Needs neither session nor sender: a PacketLog built without a session still keeps packets.
TEST(PacketLogBound, KeepsTheLastTenThousandPackets) {
    PacketLog packets;
    packets.SetViewOpen(true);
    // Five packets too many push out numbers 1 to 5, so the oldest one left is number 6. The last
    // packet has another command to show that the newest end survives.
    const std::size_t total = PacketLog::kCapacity + 5;
    for (std::size_t i = 0; i < total; ++i)
        packets.LogInbound(i + 1 == total ? "95270000000B00040001E2400000000000000000"
                                          : "95270000000B00690001E2400000000000000000");
    EXPECT_EQ(packets.Size(), PacketLog::kCapacity);
    const std::vector<PacketRecord> kept = packets.RecordsAfter(0);
    ASSERT_EQ(kept.size(), PacketLog::kCapacity);
    EXPECT_EQ(kept.front().sequence, 6u);
    EXPECT_EQ(kept.back().sequence, total);
    EXPECT_EQ(kept.back().command, 0x000B0004u);
    // A reader that has seen all but the last two gets exactly those.
    EXPECT_EQ(packets.RecordsAfter(total - 2).size(), 2u);
    // A reader that is up to date gets an empty list, not the whole log again.
    EXPECT_TRUE(packets.RecordsAfter(total).empty());
}

} // namespace
