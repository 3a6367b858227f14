#include "frame_splitter.h"

namespace xy {

namespace {

constexpr char kMagic[] = {'\x95', '\x27'};

bool StartsWithMagic(std::string_view bytes) {
    return bytes.size() >= 2 && bytes[0] == kMagic[0] && bytes[1] == kMagic[1];
}

// Whether the bytes could still become the magic once more arrive.
bool IsMagicStart(std::string_view bytes) {
    return bytes.size() == 1 && bytes[0] == kMagic[0];
}

std::uint32_t PayloadLength(std::string_view header) {
    std::uint32_t value = 0;
    for (std::size_t i = 16; i < 20; ++i)
        value = (value << 8) | static_cast<unsigned char>(header[i]);
    return value;
}

// Where the next magic begins after the first byte, or the end.
std::size_t NextMagic(std::string_view bytes) {
    for (std::size_t i = 1; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == kMagic[0] && bytes[i + 1] == kMagic[1])
            return i;
    }
    return bytes.size();
}

} // namespace

void FrameSplitter::Feed(std::string_view bytes, const Sink& sink) {
    if (bytes.empty())
        return;
    if (m_pending.empty()) {
        Split(bytes, sink, false);
        return;
    }
    std::string stream = std::move(m_pending);
    m_pending.clear();
    stream.append(bytes);
    Split(stream, sink, true);
}

void FrameSplitter::FlushPending(const Sink& sink) {
    if (m_pending.empty())
        return;
    const std::string bytes = std::move(m_pending);
    m_pending.clear();
    // An overstated length made the packets behind it look like its payload: they are packets
    // all the same.
    const std::string_view stream(bytes);
    const std::size_t next = NextMagic(stream);
    sink(stream.substr(0, next), false);
    Split(stream.substr(next), sink, false);
}

void FrameSplitter::Split(std::string_view stream, const Sink& sink, bool continuing) {
    const std::size_t total = stream.size();
    const auto keep = [&](std::string_view rest) {
        m_pending.assign(rest);
        m_pendingIsNew = !(continuing && rest.size() == total);
    };
    m_pendingIsNew = false;
    while (!stream.empty()) {
        if (!StartsWithMagic(stream)) {
            if (IsMagicStart(stream)) {
                keep(stream);
                return;
            }
            // Bytes that are no packet go on as they came, up to where a packet starts again.
            const std::size_t next = NextMagic(stream);
            sink(stream.substr(0, next), false);
            stream.remove_prefix(next);
            continue;
        }
        if (stream.size() < kHeaderBytes) {
            keep(stream);
            return;
        }
        const std::uint32_t payload = PayloadLength(stream);
        if (payload > kMaxPayload) {
            // A length nobody can wait for: the rest of the read goes on as it is.
            sink(stream, false);
            return;
        }
        const std::size_t size = kHeaderBytes + payload;
        if (stream.size() < size) {
            keep(stream);
            return;
        }
        sink(stream.substr(0, size), true);
        stream.remove_prefix(size);
    }
}

} // namespace xy
