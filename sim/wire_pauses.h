#pragma once

// How late the clients' battle pauses ended on the wire itself: the client-to-server TCP
// segments of a loopback capture, cut into frames per connection and timed by the kernel's
// capture stamps. The simulator's own record stamps a frame when its one thread gets round to
// reading it, which adds whatever it was busy with; the wire's stamps are the send calls' times.
//
//   WirePauses wire;
//   wire.Segment(at, clientPort, sequence, payload);   // every captured segment, in order
//   wire.Table();                                      // as PauseFigures::Table

#include "sim/frame_codec.h"
#include "sim/pause_figures.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace xy::sim {

class WirePauses {
public:
    // One captured segment from the client at clientPort: its first byte's TCP sequence number
    // and its payload. A segment seen again (a retransmission) counts once; bytes the capture
    // missed end the connection's pause there (the next frame starts afresh).
    void Segment(Clock::time_point at, std::uint16_t clientPort, std::uint32_t sequence,
                 std::string_view payload);
    // The connection ended (FIN or RST): its next bytes belong to a new connection.
    void Closed(std::uint16_t clientPort);

    // One line per pause and a summary per connection (named by the client's port), as the
    // simulator's figures.
    QByteArray Table() const;

private:
    struct Stream {
        std::uint32_t next = 0; // the sequence number of the next byte expected
        FrameReader reader;
    };

    void Restart(std::uint16_t clientPort, Stream& stream, std::uint32_t sequence);

    std::map<std::uint16_t, Stream> m_streams;
    PauseFigures m_figures;
};

} // namespace xy::sim
