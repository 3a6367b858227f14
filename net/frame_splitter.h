#pragma once

// Cuts the zone connection's byte stream into packets by each frame's own payload length:
//   magic 95 27, zero word, command code, session prefix, lead word, payload length, payload.
// A read may hold several packets or a piece of one; the network does not keep the server's
// writes apart. Input that cannot be framed (bytes that do not start with the magic, a payload
// length beyond a sane bound) is passed on as it came, so that nothing waits for it forever.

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
    // Gives up on the incomplete packet: hands its bytes on as input that could not be framed.
    void FlushPending(const Sink& sink);
    // A new connection: whatever waited belongs to the old one.
    void Reset() { m_pending.clear(); }

private:
    void Split(std::string_view stream, const Sink& sink);

    std::string m_pending;
};

} // namespace xy
