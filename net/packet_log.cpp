#include "packet_log.h"

#include "packet_codec.h"
#include "packet_masking.h"
#include "session_values.h"
#include "util/gbk.h"

#include <chrono>

namespace xy {

namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The masking compares upper-case digits only, so a lower-case digit would let a secret slip past
// it.
void ToUpperHex(Text& packetText) {
    for (char& c : packetText)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
}

} // namespace

std::string FormatPacketRecord(const PacketRecord& record) {
    return FormatPacketLine(
        {record.timeMs, record.direction, record.command, record.length, record.hex, record.text});
}

// A capacity of 0 becomes 1, so the record just added survives the trimming in Add.
PacketLog::PacketLog(const SessionValues* session, std::size_t capacity)
    : m_session(session), m_capacity(capacity == 0 ? 1 : capacity), m_clock(NowMs) {}

void PacketLog::LogOutbound(std::string_view bytes) {
    if (!Enabled())
        return;
    Add(PacketDirection::ToServer, BytesToHex(bytes));
}

void PacketLog::LogInbound(std::string_view packetText) {
    if (!Enabled())
        return;
    Add(PacketDirection::ToClient, Text(packetText));
}

void PacketLog::MaskSecrets(Text& packetText, PacketDirection direction) const {
    // The current values first: a marker masks only part of a whole award query tail.
    if (m_session != nullptr) {
        const LoginValues values = m_session->Values();
        Text key = values.loginKey;
        ToUpperHex(key);
        MaskOccurrences(packetText, key);                  // as the login packet carries it
        MaskAsciiOccurrences(packetText, values.loginKey); // the same text written out in a body
        MaskAsciiOccurrences(packetText, values.awardQueryTail);
    }
    {
        std::lock_guard lock(m_secretsMutex);
        for (const Text& secret : m_secrets)
            MaskAsciiOccurrences(packetText, secret);
    }
    MaskZoneLoginFields(packetText, direction);
    MaskSecretValues(packetText);
}

void PacketLog::SetSecretTexts(std::vector<Text> secrets) {
    // A value of a character or two would mask ordinary bytes all over the log, and guards
    // nothing worth guarding.
    std::erase_if(secrets, [](const Text& secret) { return secret.size() < 4; });
    std::lock_guard lock(m_secretsMutex);
    m_secrets = std::move(secrets);
}

void PacketLog::Add(PacketDirection direction, Text packetText) {
    ToUpperHex(packetText);
    PacketRecord record;
    record.direction = direction;
    record.length = packetText.size() / 2;
    // Read before masking, because a masked digit would count as 0 in the code.
    record.command = PacketCommand(packetText);
    MaskSecrets(packetText, direction);
    // Taken from the masked text, so that a masked value does not reappear in the readable part.
    if (const std::string gbk = GbkTextOfPacket(packetText); !gbk.empty())
        record.text = Utf8FromGbk(gbk); // a converter is opened for each text: only when needed
    record.hex = std::move(packetText);

    std::lock_guard lock(m_mutex);
    if (!m_viewOpen && m_sink == nullptr)
        return; // closed meanwhile
    record.timeMs = m_clock();
    record.sequence = ++m_lastSequence;
    // Called with the mutex held, so once SetSink returns, the old sink is no longer in use here.
    // A sink must not call back into this log's locking methods: the mutex is not recursive.
    if (m_sink != nullptr)
        m_sink->WriteLine(FormatPacketRecord(record));
    m_records.push_back(std::move(record));
    while (m_records.size() > m_capacity)
        m_records.pop_front();
}

void PacketLog::SetViewOpen(bool open) {
    std::lock_guard lock(m_mutex);
    m_viewOpen = open;
    UpdateEnabled();
}

void PacketLog::SetSink(PacketLineSink* sink) {
    std::lock_guard lock(m_mutex);
    m_sink = sink;
    UpdateEnabled();
}

void PacketLog::SetClock(Clock clock) {
    std::lock_guard lock(m_mutex);
    // An empty function would throw when Add calls it, so it selects the system clock again.
    m_clock = clock ? std::move(clock) : Clock(NowMs);
}

void PacketLog::UpdateEnabled() {
    // Relaxed order is enough because the flag only saves work; Add decides again under the mutex.
    m_enabled.store(m_viewOpen || m_sink != nullptr, std::memory_order_relaxed);
}

std::vector<PacketRecord> PacketLog::RecordsAfter(std::uint64_t sequence) const {
    std::lock_guard lock(m_mutex);
    std::vector<PacketRecord> records;
    if (m_records.empty() || m_records.back().sequence <= sequence)
        return records;
    // Kept numbers have no gaps, since records are numbered and appended under one lock and
    // dropped only from the front. The offset is therefore plain arithmetic: with 5 to 9 kept,
    // asking after 6 skips 6 - 5 + 1 = 2 and starts at 7. Asking after 3 starts at 5, as 4 is
    // already gone.
    auto it = m_records.begin();
    if (it->sequence <= sequence)
        it += static_cast<std::ptrdiff_t>(sequence - it->sequence + 1);
    records.assign(it, m_records.end());
    return records;
}

std::size_t PacketLog::Size() const {
    std::lock_guard lock(m_mutex);
    return m_records.size();
}

} // namespace xy
