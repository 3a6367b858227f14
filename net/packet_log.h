#pragma once

// The packet log: every packet both ways, named, timed and with its secrets masked, the last
// kCapacity of them kept for the packet log window, each also handed to a line sink (the
// --packet-log file). While nobody listens (window closed, no file) logging a packet is one atomic
// load.

#include "net/packet_line.h"
#include "util/text.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace xy {

class SessionValues;

struct PacketRecord {
    std::uint64_t sequence = 0; // 1, 2, … in the order the packets were logged
    std::int64_t timeMs = 0;    // milliseconds since the epoch
    PacketDirection direction = PacketDirection::ToServer;
    std::uint32_t command = 0;
    std::size_t length = 0; // bytes
    Text hex;               // the packet text, upper case, secrets masked
    std::string text;       // UTF-8 of the body's GBK text
};

// The record's line, as the window, the file and the simulator's log write it.
std::string FormatPacketRecord(const PacketRecord& record);

// Where finished lines go besides the window; called on the thread that logs the packet.
class PacketLineSink {
public:
    virtual ~PacketLineSink() = default;
    virtual void WriteLine(std::string line) = 0;
};

// Any thread may log, open or close the view and read the records.
class PacketLog {
public:
    static constexpr std::size_t kCapacity = 10000;
    using Clock = std::function<std::int64_t()>; // milliseconds since the epoch

    // The session's current login key and award query tail are masked wherever they appear.
    explicit PacketLog(const SessionValues* session = nullptr, std::size_t capacity = kCapacity);

    bool Enabled() const { return m_enabled.load(std::memory_order_relaxed); }

    // The bytes the send path hands to the socket.
    void LogOutbound(std::string_view bytes);
    // One packet from the server as packet text.
    void LogInbound(std::string_view packetText);

    // The window shows the log; while it is closed and no sink is set nothing is kept.
    void SetViewOpen(bool open);
    // The file's sink, or null; it must outlive its time here.
    void SetSink(PacketLineSink* sink);
    void SetClock(Clock clock);
    // Further texts masked wherever they travel as ASCII or as their bytes: the values of the
    // kept sign-in's cookies. Replaces the last list.
    void SetSecretTexts(std::vector<Text> secrets);

    // The kept records logged after the given sequence number, oldest first.
    std::vector<PacketRecord> RecordsAfter(std::uint64_t sequence) const;
    std::size_t Size() const;

private:
    void Add(PacketDirection direction, Text packetText);
    void MaskSecrets(Text& packetText, PacketDirection direction) const;
    void UpdateEnabled();

    const SessionValues* m_session;
    const std::size_t m_capacity;
    std::atomic<bool> m_enabled{false};
    mutable std::mutex m_mutex;
    bool m_viewOpen = false;
    PacketLineSink* m_sink = nullptr;
    Clock m_clock;
    std::deque<PacketRecord> m_records;
    std::uint64_t m_lastSequence = 0;
    mutable std::mutex m_secretsMutex; // guards m_secrets, taken alone
    std::vector<Text> m_secrets;
};

// The one call of the inbound path: nothing without a log.
inline void LogInboundPacket(PacketLog* log, std::string_view packetText) {
    if (log != nullptr && log->Enabled())
        log->LogInbound(packetText);
}

} // namespace xy
