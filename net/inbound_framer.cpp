#include "inbound_framer.h"

#include "packet_codec.h"

namespace xy {

namespace {

FrameSplitter::Sink Collector(InboundPackets& packets) {
    return [&packets](std::string_view piece, bool framed) {
        packets.push_back({BytesToHex(piece), framed});
    };
}

} // namespace

InboundPackets InboundFramer::Feed(std::string_view bytes) {
    InboundPackets packets;
    m_splitter.Feed(bytes, Collector(packets));
    return packets;
}

InboundPackets InboundFramer::GiveUpPending() {
    InboundPackets packets;
    m_splitter.FlushPending(Collector(packets));
    return packets;
}

} // namespace xy
