#pragma once

// The zone connection's byte stream as the dispatcher takes it: complete packets, each as its
// packet text, and the pieces that cannot be framed, marked as such. The zone link cuts every
// read of its socket with one; whatever else has bytes as a server sends them (a test, a fuzzer,
// a benchmark) feeds one too, so that the stream is cut in one place only.
//
//   InboundFramer framer;
//   dispatcher.OnPackets(framer.Feed(bytes));        // every read
//   dispatcher.OnPackets(framer.GiveUpPending());    // the rest of a packet does not come

#include "net/frame_splitter.h"
#include "net/inbound_packet.h"

#include <string_view>

namespace xy {

class InboundFramer {
public:
    // The packets and unframed pieces that the read completes, in stream order; an incomplete
    // packet waits for the next read.
    InboundPackets Feed(std::string_view bytes);
    // Gives up on the incomplete packet (see FrameSplitter::FlushPending).
    InboundPackets GiveUpPending();

    // Bytes of an incomplete packet that wait for their remainder.
    std::size_t Pending() const { return m_splitter.Pending(); }
    // Whether the incomplete packet began in the last call (its wait counts from there).
    bool PendingIsNew() const { return m_splitter.PendingIsNew(); }
    // A new connection: whatever waited belongs to the old one.
    void Reset() { m_splitter.Reset(); }

private:
    FrameSplitter m_splitter;
};

} // namespace xy
