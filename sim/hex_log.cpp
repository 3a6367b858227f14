// The simulator's hex log: its record as readable lines, the packets in the very line format of
// the client's packet log, so that both logs of one session can be laid side by side.

#include "sim/simulator.h"

#include "net/packet_line.h"
#include "net/packet_masking.h"
#include "sim/frame_codec.h"
#include "sim/notice_texts.h"

#include <QSaveFile>

#include <algorithm>

namespace xy::sim {

namespace {

struct Line {
    Clock::time_point time;
    QByteArray text;
};

// Steady clock time points as milliseconds since the epoch, for the time of day.
class WallClock {
public:
    WallClock()
        : m_offset(std::chrono::system_clock::now().time_since_epoch() -
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       Clock::now().time_since_epoch())) {}

    std::int64_t Ms(Clock::time_point t) const {
        const auto wall =
            std::chrono::duration_cast<std::chrono::system_clock::duration>(t.time_since_epoch()) +
            m_offset;
        return std::chrono::duration_cast<std::chrono::milliseconds>(wall).count();
    }
    QByteArray Stamp(Clock::time_point t) const {
        return QByteArray::fromStdString(FormatTimeOfDay(Ms(t)));
    }

private:
    std::chrono::system_clock::duration m_offset;
};

QByteArray PacketLine(const WallClock& clock, Clock::time_point time, PacketDirection direction,
                      const QByteArray& bytes, const std::vector<std::string>& loginKeys) {
    std::string hex = bytes.toHex().toUpper().toStdString();
    MaskZoneLoginFields(hex, direction);
    MaskSecretValues(hex);
    for (const std::string& key : loginKeys)
        MaskAsciiOccurrences(hex, key);
    const std::string text =
        FromGbk(QByteArray::fromStdString(GbkTextOfPacket(hex))).toUtf8().toStdString();
    return QByteArray::fromStdString(
        FormatPacketLine({clock.Ms(time), direction, PacketCommand(hex),
                          static_cast<std::size_t>(bytes.size()), hex, text}));
}

// One write may carry several packets: a line each, as the client logs them. A write that is not
// made of whole packets is one line.
std::vector<QByteArray> PacketsOf(const QByteArray& bytes) {
    FrameReader reader;
    reader.Append(bytes);
    std::vector<QByteArray> packets;
    qsizetype total = 0;
    while (auto frame = reader.Next()) {
        total += frame->bytes.size();
        packets.push_back(frame->bytes);
    }
    if (total != bytes.size() || packets.empty())
        return {bytes};
    return packets;
}

} // namespace

bool Simulator::WriteHexLog(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const WallClock clock;
    std::vector<std::string> loginKeys; // every account's
    for (const QString& account : Accounts()) {
        const QByteArray key = LastLoginKey(account);
        if (!key.isEmpty())
            loginKeys.push_back(key.toStdString());
    }
    std::vector<Line> lines;
    for (const ZoneConnectionInfo& c : Connections()) {
        lines.push_back({c.accepted, clock.Stamp(c.accepted) + " zone " + QByteArray::number(c.id) +
                                         " accepted"});
        // The preface as the client's log shows it.
        lines.push_back({c.accepted, PacketLine(clock, c.accepted, PacketDirection::ToServer,
                                                c.preface, loginKeys)});
    }
    for (const ZoneFrame& f : Frames())
        lines.push_back({f.received, PacketLine(clock, f.received, PacketDirection::ToServer,
                                                f.bytes, loginKeys)});
    for (const ZoneWrite& w : Writes())
        for (const QByteArray& packet : PacketsOf(w.bytes))
            lines.push_back(
                {w.sent, PacketLine(clock, w.sent, PacketDirection::ToClient, packet, loginKeys)});
    for (const WebRequest& r : WebRequests()) {
        // Path only: queries carry keys.
        lines.push_back({r.received, clock.Stamp(r.received) + " web  " + r.method + ' ' + r.path +
                                         " -> " + QByteArray::number(r.status)});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.time < b.time; });
    for (const Line& line : lines)
        file.write(line.text + '\n');
    return file.commit();
}

} // namespace xy::sim
