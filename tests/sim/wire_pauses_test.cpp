// The pauses timed on the wire: frames cut from captured segments per connection, however the
// segments split or repeat them, and no pause across bytes the capture missed.

#include "sim/messages.h"
#include "sim/wire_pauses.h"

#include <gtest/gtest.h>

using namespace xy::sim;
using namespace std::chrono_literals;

namespace {

const Clock::time_point t0{};

std::string Frame(std::uint32_t command) {
    const QByteArray bytes = BuildFrame(command, 100001, QByteArray(4, '\0'));
    return bytes.toStdString();
}

// The summary line over every connection: "all battles pauses median p99 worst least -".
QByteArray AllLine(const WirePauses& wire) {
    const QByteArray table = wire.Table();
    return table.mid(table.lastIndexOf("\nall ") + 1).trimmed();
}

TEST(WirePauses, FramesInWholeSplitAndJoinedSegments) {
    WirePauses wire;
    const std::string turn = Frame(kTurn);
    const std::string request = Frame(kBattleRequest);
    std::uint32_t seq = 1000;
    auto send = [&](Clock::time_point at, const std::string& bytes) {
        wire.Segment(at, 40000, seq, bytes);
        seq += static_cast<std::uint32_t>(bytes.size());
    };
    send(t0, turn);
    send(t0 + 101ms, turn); // 1 ms late
    // A frame in two segments counts when its last byte comes.
    send(t0 + 150ms, request.substr(0, 7));
    send(t0 + 202ms, request.substr(7)); // 1 ms late after the turn
    // Two frames in one segment: the first on time, the second 1255 ms short.
    send(t0 + 1457ms, request + turn);
    EXPECT_EQ(AllLine(wire), "all 0 4 1.000 1.000 1.000 -1255.000 -");
}

TEST(WirePauses, ARetransmissionCountsOnceAndALossEndsThePause) {
    WirePauses wire;
    const std::string turn = Frame(kTurn);
    const auto size = static_cast<std::uint32_t>(turn.size());
    wire.Segment(t0, 40000, 0, turn);
    wire.Segment(t0 + 50ms, 40000, 0, turn);     // seen before: no frame
    wire.Segment(t0 + 103ms, 40000, size, turn); // 3 ms late
    // A retransmission joined with new bytes: only the new frame counts, on time.
    wire.Segment(t0 + 203ms, 40000, size, turn + turn);
    // Bytes the capture missed: the frame after them starts afresh.
    wire.Segment(t0 + 900ms, 40000, 10 * size, turn);
    wire.Segment(t0 + 1005ms, 40000, 11 * size, turn); // 5 ms late
    EXPECT_EQ(AllLine(wire), "all 0 3 3.000 5.000 5.000 0.000 -");
}

TEST(WirePauses, ConnectionsApartAndAfterTheirEnd) {
    WirePauses wire;
    const std::string turn = Frame(kTurn);
    const auto size = static_cast<std::uint32_t>(turn.size());
    wire.Segment(t0, 40000, 0, turn);
    wire.Segment(t0 + 50ms, 40001, 77, turn);
    wire.Segment(t0 + 100ms, 40000, size, turn);      // on time
    wire.Segment(t0 + 152ms, 40001, 77 + size, turn); // 2 ms late
    wire.Closed(40000);
    // The port's next connection starts with other sequence numbers and no pause before it.
    wire.Segment(t0 + 400ms, 40000, 5000, turn);
    EXPECT_EQ(AllLine(wire), "all 0 2 2.000 2.000 2.000 0.000 -");
}

} // namespace
