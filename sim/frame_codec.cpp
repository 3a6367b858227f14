/*
 * Writes and reads the simulator's big-endian frames. BuildFrame puts the header fields in order
 * with the Put helpers; FrameReader collects stream bytes through Append and hands out one frame
 * for each call of Next, so callers repeat Next until it returns nothing. Damaged input does not
 * stop the reader: it drops bytes up to a plausible frame start and notes a problem for
 * TakeProblems.
 */
#include "sim/frame_codec.h"

#include <algorithm>

namespace xy::sim {

void PutU8(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value & 0xFF));
}

// Higher bits are dropped silently: 0x12345 is written as 23 45.
void PutU16(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void PutU32(QByteArray& out, std::uint32_t value) {
    // The high half goes first: 0x0001000B becomes 00 01 00 0B.
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

std::uint32_t ReadU16(const QByteArray& bytes, qsizetype offset) {
    if (offset < 0 || offset + 2 > bytes.size()) {
        return 0;
    }
    // Read as unsigned, because a plain char such as 0x95 may be negative and would spread its
    // sign into the upper bits.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return (std::uint32_t{p[0]} << 8) | p[1];
}

std::uint32_t ReadU32(const QByteArray& bytes, qsizetype offset) {
    // Checked for all four bytes here; otherwise three remaining bytes would give a value with a
    // valid high half and a zero low half.
    if (offset < 0 || offset + 4 > bytes.size()) {
        return 0;
    }
    return (ReadU16(bytes, offset) << 16) | ReadU16(bytes, offset + 2);
}

QByteArray BuildFrame(std::uint32_t command, std::uint32_t sessionPrefix, const QByteArray& payload,
                      std::uint32_t leadWord) {
    QByteArray frame;
    frame.reserve(kHeaderSize + payload.size());
    PutU16(frame, 0x9527);
    PutU16(frame, 0);
    PutU32(frame, command);
    PutU32(frame, sessionPrefix);
    PutU32(frame, leadWord);
    // Counts the payload alone, without the 20 header bytes.
    PutU32(frame, static_cast<std::uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

// --- FrameReader --------------------------------------------------------------------------------

void FrameReader::Append(const QByteArray& bytes) {
    m_buffer.append(bytes);
}

// The first size bytes of the buffer as one frame whose header claims payloadLength bytes.
ParsedFrame FrameReader::TakeFrame(qsizetype size, std::uint32_t payloadLength) {
    // The caller makes sure that size covers at least the header and no more than the buffer. The
    // claimed length is kept apart from payload, whose size can be smaller when the frame was cut.
    ParsedFrame frame;
    frame.bytes = m_buffer.left(size);
    frame.command = ReadU32(frame.bytes, 4);
    frame.sessionPrefix = ReadU32(frame.bytes, 8);
    frame.leadWord = ReadU32(frame.bytes, 12);
    frame.payloadLength = payloadLength;
    frame.payload = frame.bytes.mid(kHeaderSize);
    m_buffer.remove(0, size);
    return frame;
}

// Each pass returns or removes at least one byte, so the loop ends. When a frame is merely
// incomplete, the buffer stays as it is for the next Append.
std::optional<ParsedFrame> FrameReader::Next() {
    static const QByteArray magic = QByteArray::fromHex("9527");
    while (!m_buffer.isEmpty()) {
        if (m_buffer.size() >= 2 && !m_buffer.startsWith(magic)) {
            // Not a frame start: skip to the next magic (or keep a last byte that may begin one).
            qsizetype next = m_buffer.indexOf(magic, 1);
            // The bytes 00 00 95 lose two and keep the 95, since the 27 may arrive with the next
            // read; 00 95 27 loses just the first byte.
            qsizetype drop =
                next < 0 ? m_buffer.size() - (m_buffer.endsWith('\x95') ? 1 : 0) : next;
            m_problems.push_back(QStringLiteral("skipped %1 bytes that are no frame: %2")
                                     .arg(drop)
                                     .arg(QString::fromLatin1(
                                         m_buffer.left(std::min<qsizetype>(drop, 32)).toHex(' '))));
            m_buffer.remove(0, drop);
            continue;
        }
        if (m_buffer.size() < kHeaderSize) {
            return std::nullopt;
        }
        const std::uint32_t length = ReadU32(m_buffer, 16);
        // Checked before waiting for the payload, or a broken length could hold up the stream for
        // bytes that never come.
        if (length > kMaxPayload) {
            m_problems.push_back(
                QStringLiteral("frame with payload length %1 is too long; skipped").arg(length));
            m_buffer.remove(0, 2); // resynchronise on the next magic
            continue;
        }
        const qsizetype total = kHeaderSize + static_cast<qsizetype>(length);
        // A frame whose payload length lies (too long) shows itself by a new frame starting inside
        // the claimed payload while the stream has more bytes than the frame: cut it there.
        const qsizetype nextMagic = m_buffer.indexOf(QByteArray::fromHex("95270000"), kHeaderSize);
        // This comes before the wait for the full length, which would swallow the next frame.
        // Example: a claimed length of 30 gives a total of 50; if a new start lies at 24 and 44
        // bytes are buffered, the frame is cut at 24 and holds 4 payload bytes.
        if (nextMagic > 0 && nextMagic < total && m_buffer.size() >= nextMagic + kHeaderSize) {
            // The upper half of the next command must be one of these values, so that payload
            // bytes which merely resemble the magic and zero word are less likely to cut a frame.
            const std::uint32_t group = ReadU16(m_buffer, nextMagic + 4);
            if (group == 0x0001 || group == 0x0003 || group == 0x000B || group == 0x000F) {
                ParsedFrame frame = TakeFrame(nextMagic, length);
                m_problems.push_back(QStringLiteral("frame 0x%1 says %2 payload bytes but holds %3")
                                         .arg(frame.command, 8, 16, QLatin1Char('0'))
                                         .arg(length)
                                         .arg(frame.payload.size()));
                return frame;
            }
        }
        if (m_buffer.size() < total) {
            return std::nullopt;
        }
        return TakeFrame(total, length);
    }
    return std::nullopt;
}

// Without this, a frame that never completes would stay in front and take the bytes of the next
// one as its payload.
void FrameReader::DropIncomplete() {
    if (!m_buffer.isEmpty()) {
        m_problems.push_back(QStringLiteral("dropped %1 bytes of an incomplete frame: %2")
                                 .arg(m_buffer.size())
                                 .arg(QString::fromLatin1(m_buffer.left(24).toHex(' '))));
        m_buffer.clear();
    }
}

std::vector<QString> FrameReader::TakeProblems() {
    std::vector<QString> problems;
    // The swap hands over the list and leaves the member empty, so each problem is reported once.
    problems.swap(m_problems);
    return problems;
}

} // namespace xy::sim
