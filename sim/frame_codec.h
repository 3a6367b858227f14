#pragma once

// The simulator's own byte-level frame writer and reader. Independent of the client's codec on
// purpose: a fault on one side must not be mirrored on the other. A frame: magic 95 27, a zero
// word, command, session prefix, lead word, payload length (all big-endian), then the payload
// from byte 20.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace xy::sim {

inline constexpr int kHeaderSize = 20;

// Big-endian helpers.
void PutU8(QByteArray& out, std::uint32_t value);
void PutU16(QByteArray& out, std::uint32_t value);
void PutU32(QByteArray& out, std::uint32_t value);
std::uint32_t ReadU16(const QByteArray& bytes, qsizetype offset); // 0 beyond the end
std::uint32_t ReadU32(const QByteArray& bytes, qsizetype offset);

// magic 95 27, zero word, command, session prefix, lead word, payload length, payload.
QByteArray BuildFrame(std::uint32_t command, std::uint32_t sessionPrefix, const QByteArray& payload,
                      std::uint32_t leadWord = 0);

// One parsed frame.
struct ParsedFrame {
    std::uint32_t command = 0;
    std::uint32_t sessionPrefix = 0;
    std::uint32_t leadWord = 0;
    std::uint32_t payloadLength = 0;
    QByteArray payload;
    QByteArray bytes;
};

// Takes frames from a byte stream: buffers partial frames, skips bytes that are no frame.
class FrameReader {
public:
    // The largest payload taken as real; a longer length counts as a broken frame.
    static constexpr std::uint32_t kMaxPayload = 64 * 1024;

    void Append(const QByteArray& bytes);
    // The next complete frame, or nothing while the buffered bytes do not hold one yet.
    // Malformed input is skipped; its description is added to Problems().
    std::optional<ParsedFrame> Next();
    // Gives up on an incomplete frame that will not be completed (e.g. after a quiet time): the
    // buffered bytes are dropped and reported.
    void DropIncomplete();
    qsizetype Buffered() const { return m_buffer.size(); }
    std::vector<QString> TakeProblems();

private:
    ParsedFrame TakeFrame(qsizetype size, std::uint32_t payloadLength);

    QByteArray m_buffer;
    std::vector<QString> m_problems;
};

} // namespace xy::sim
