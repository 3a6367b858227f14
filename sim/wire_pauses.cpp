#include "sim/wire_pauses.h"

namespace xy::sim {

void WirePauses::Segment(Clock::time_point at, std::uint16_t clientPort, std::uint32_t sequence,
                         std::string_view payload) {
    if (payload.empty())
        return;
    auto [found, isNew] = m_streams.try_emplace(clientPort);
    Stream& stream = found->second;
    if (isNew)
        stream.next = sequence;
    // Sequence numbers wrap: compare by the signed distance.
    const auto ahead = static_cast<std::int32_t>(sequence - stream.next);
    if (ahead > 0) {
        Restart(clientPort, stream, sequence);
    } else if (ahead < 0) {
        const auto seen = static_cast<std::size_t>(-static_cast<std::int64_t>(ahead));
        if (seen >= payload.size())
            return; // every byte of it came before
        payload.remove_prefix(seen);
    }
    stream.next += static_cast<std::uint32_t>(payload.size());
    stream.reader.Append(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
    while (auto frame = stream.reader.Next()) {
        m_figures.Frame(clientPort, clientPort, frame->command, at);
    }
    stream.reader.TakeProblems();
}

void WirePauses::Closed(std::uint16_t clientPort) {
    m_streams.erase(clientPort);
    m_figures.ConnectionClosed(clientPort);
}

void WirePauses::Restart(std::uint16_t clientPort, Stream& stream, std::uint32_t sequence) {
    // The capture lost bytes: the half frame before them and the pause across them are unknown.
    stream.reader = FrameReader();
    stream.next = sequence;
    m_figures.ConnectionClosed(clientPort);
}

QByteArray WirePauses::Table() const {
    return m_figures.Table({}, Clock::now());
}

} // namespace xy::sim
