#pragma once

// Cuts the zone connection's byte stream into packets by each frame's own payload length:
//   magic 95 27, zero word, command code, session prefix, lead word, payload length, payload.
// A read may hold several packets or a piece of one; the network does not keep the server's
// writes apart. Input that cannot be framed (bytes that do not start with the magic, a payload
// length beyond a sane bound) is passed on as it came, so that nothing waits for it forever. A
// packet whose remainder does not come is given up by its owner (FlushPending): what cannot be a
// packet goes on as it came, and the packets that it seemed to hold are cut again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xy {

class FrameSplitter {
public:
    static constexpr std::size_t kHeaderBytes = 20;
    // A longer payload is taken as a broken length, not as a packet to wait for.
    static constexpr std::uint32_t kMaxPayload = 1024 * 1024;

    // framed: the bytes are one complete packet; otherwise input that could not be framed.
    using Sink = std::function<void(std::string_view bytes, bool framed)>;

    // The bytes of one read; calls sink for every complete packet and every piece that cannot be
    // framed, in stream order. An incomplete packet is kept for the next read.
    void Feed(std::string_view bytes, const Sink& sink);

    // Bytes of an incomplete packet that wait for their remainder.
    std::size_t Pending() const { return m_pending.size(); }
    // Whether the incomplete packet began in the last Feed or FlushPending (rather than being
    // the one that waited before it): its owner counts its wait from there.
    bool PendingIsNew() const { return m_pendingIsNew; }
    // Gives up on the incomplete packet: its bytes up to where a packet may start again go on as
    // input that could not be framed, and the rest is cut again (it may leave a new incomplete
    // packet).
    void FlushPending(const Sink& sink);
    // A new connection: whatever waited belongs to the old one.
    void Reset() {
        m_pending.clear();
        m_pendingIsNew = false;
    }

private:
    // continuing: the stream starts with the bytes that waited before.
    void Split(std::string_view stream, const Sink& sink, bool continuing);

    std::string m_pending;
    bool m_pendingIsNew = false;
};

} // namespace xy
