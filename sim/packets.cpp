/*
 * Builds the zone side's messages as frames and cuts a received byte stream back into frames.
 * Builders fill a payload from front to back with the Put helpers and PadTo, and BuildFrame sets
 * the 20-byte header before it. In the other direction, bytes given to FrameReader::Append wait in
 * one buffer until Next takes them out as parsed frames. Whatever the reader has to skip or cut is
 * noted as a problem text, which TakeProblems hands over. Numbers are big-endian throughout, and
 * texts are GBK.
 */
#include "sim/packets.h"

#include <QStringList>

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace xy::sim {

namespace {

// Converts between encodings with iconv; unconvertible characters become "?".
QByteArray Convert(const QByteArray& input, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    QByteArray output;
    // Ample for both directions: a two-byte GBK character becomes three UTF-8 bytes, and a
    // question mark replaces at least one input byte. The extra 16 keep the buffer from being
    // empty for empty input.
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    std::size_t inLeft = static_cast<std::size_t>(input.size());
    char* out = output.data();
    std::size_t outLeft = static_cast<std::size_t>(output.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            break; // cannot happen with the generous buffer
        }
        // EILSEQ or EINVAL: skip one input unit and put a question mark.
        const std::size_t skip =
            std::string_view(from) == "UTF-8"
                ? std::max<std::size_t>(1,
                                        [&] {
                                            const auto lead = static_cast<unsigned char>(*in);
                                            if (lead >= 0xF0)
                                                return 4;
                                            if (lead >= 0xE0)
                                                return 3;
                                            if (lead >= 0xC0)
                                                return 2;
                                            return 1;
                                        }())
                : 1;
        const std::size_t step = std::min(skip, inLeft);
        in += step;
        inLeft -= step;
        if (outLeft > 0) {
            *out++ = '?';
            --outLeft;
        }
    }
    iconv_close(cd);
    // outLeft is the unused tail of the buffer; cutting it leaves just the converted bytes.
    output.truncate(output.size() - static_cast<qsizetype>(outLeft));
    return output;
}

// Takes ints so that values such as 0xFF can be written without a cast; each is cut to its low
// byte.
QByteArray Payload(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) {
        out.append(static_cast<char>(b));
    }
    return out;
}

// Only ever grows the array. Builders use it to reach a fixed offset, so fields must be written in
// ascending order: a payload already past the size is left as it is, and later fields would then
// land too far back.
void PadTo(QByteArray& bytes, qsizetype size) {
    if (bytes.size() < size) {
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    }
}

} // namespace

void PutU8(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value & 0xFF));
}

// High byte first, so 0x9527 goes out as 95 27. Bits above the low 16 are dropped without notice.
void PutU16(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void PutU32(QByteArray& out, std::uint32_t value) {
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

// A read that does not fit inside the array gives 0, which a stored zero gives too. Callers that
// must tell the two apart check the size first.
std::uint32_t ReadU16(const QByteArray& bytes, qsizetype offset) {
    if (offset < 0 || offset + 2 > bytes.size()) {
        return 0;
    }
    // Read as unsigned: where char is signed, a byte from 0x80 up would be sign-extended and spoil
    // the upper bits.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return (std::uint32_t{p[0]} << 8) | p[1];
}

std::uint32_t ReadU32(const QByteArray& bytes, qsizetype offset) {
    if (offset < 0 || offset + 4 > bytes.size()) {
        return 0;
    }
    return (ReadU16(bytes, offset) << 16) | ReadU16(bytes, offset + 2);
}

// Header layout: magic at bytes 0–1, zeros at 2–3, command at 4–7, session prefix at 8–11, lead
// word at 12–15, payload length at 16–19. TakeFrame and Next read the same offsets, so a change
// here has to be made there too.
QByteArray BuildFrame(std::uint32_t command, std::uint32_t sessionPrefix, const QByteArray& payload,
                      std::uint32_t leadWord) {
    QByteArray frame;
    frame.reserve(kHeaderSize + payload.size());
    PutU16(frame, 0x9527);
    // These zeros are part of the pattern 95 27 00 00 by which Next recognises a new frame inside
    // a claimed payload.
    PutU16(frame, 0);
    PutU32(frame, command);
    PutU32(frame, sessionPrefix);
    PutU32(frame, leadWord);
    PutU32(frame, static_cast<std::uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

// --- FrameReader --------------------------------------------------------------------------------

void FrameReader::Append(const QByteArray& bytes) {
    // The bytes may end in the middle of a frame or hold several; Next sorts that out.
    m_buffer.append(bytes);
}

// The first size bytes of the buffer as one frame whose header claims payloadLength bytes.
ParsedFrame FrameReader::TakeFrame(qsizetype size, std::uint32_t payloadLength) {
    // The size may be smaller than the header claims. payloadLength then keeps the claim while
    // payload holds what is really there, so the two can differ.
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

// Gives the next frame, or nothing when more bytes are needed. One Append can complete several
// frames, so call it until it returns nothing. Each pass of the loop either returns or removes at
// least one byte, so bad input cannot hold it up forever.
std::optional<ParsedFrame> FrameReader::Next() {
    static const QByteArray magic = QByteArray::fromHex("9527");
    while (!m_buffer.isEmpty()) {
        if (m_buffer.size() >= 2 && !m_buffer.startsWith(magic)) {
            // Not a frame start: skip to the next magic (or keep a last byte that may begin one).
            qsizetype next = m_buffer.indexOf(magic, 1);
            // Without a further magic everything goes except a final 0x95, whose 0x27 may still be
            // on its way: 01 02 95 drops two bytes and keeps the third.
            qsizetype drop =
                next < 0 ? m_buffer.size() - (m_buffer.endsWith('\x95') ? 1 : 0) : next;
            m_problems.push_back(QStringLiteral("skipped %1 bytes that are no frame: %2")
                                     .arg(drop)
                                     .arg(QString::fromLatin1(
                                         m_buffer.left(std::min<qsizetype>(drop, 32)).toHex(' '))));
            m_buffer.remove(0, drop);
            continue;
        }
        // A lone first byte also ends up here, since it is too short to be compared with the
        // magic.
        if (m_buffer.size() < kHeaderSize) {
            return std::nullopt;
        }
        const std::uint32_t length = ReadU32(m_buffer, 16);
        // Checked before waiting for the payload, because a wild length would otherwise keep the
        // reader waiting for bytes that may not come.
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
        // Example: a frame claims 100 payload bytes, so total is 120, but the next frame starts at
        // byte 60. Once 80 bytes are buffered, the second header is complete and the first frame
        // is cut to 60 bytes, 40 of them payload. The search starts behind the frame's own header
        // and gives -1 when it finds nothing.
        if (nextMagic > 0 && nextMagic < total && m_buffer.size() >= nextMagic + kHeaderSize) {
            // The upper half of the command word: 0x000B for 0x000B0006, for example. The cut is
            // made just for the groups listed below; a group missing from the list is read as
            // ordinary payload.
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
        // Nothing has been removed yet, so the next call starts again at the same frame once more
        // bytes are in.
        if (m_buffer.size() < total) {
            return std::nullopt;
        }
        return TakeFrame(total, length);
    }
    return std::nullopt;
}

// Empties the buffer whatever it holds, so whole frames have to be taken with Next first.
// Afterwards the reader can begin on a new stream without old bytes in front.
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
    // The swap leaves the member empty, so each problem is handed out once.
    problems.swap(m_problems);
    return problems;
}

// --- texts --------------------------------------------------------------------------------------

QByteArray Gbk(const QString& text) {
    return Convert(text.toUtf8(), "UTF-8", "GBK");
}

QString FromGbk(const QByteArray& gbk) {
    return QString::fromUtf8(Convert(gbk, "GBK", "UTF-8"));
}

QByteArray NoticeTooFrequent() {
    return Gbk(QStringLiteral("你的登录次数太过频繁，请稍后再试"));
}
QByteArray NoticeRoomFull() {
    return Gbk(QStringLiteral("房间已满"));
}
QByteArray NoticeServerMissing() {
    return Gbk(QStringLiteral("服务器不存在"));
}
QByteArray NoticeOveruse() {
    return Gbk(QStringLiteral("过于频繁，小宠物们也会累的哦！"));
}
QByteArray NoticeRequestFailed() {
    return QByteArray(1, '\x1C') + Gbk(QStringLiteral("请求失败！"));
}

std::uint32_t SessionPrefixOf(const QString& account) {
    bool ok = false;
    // Parsed with 64 bits so that a number too large for the prefix is noticed rather than
    // wrapped: 4294967296 gives 0, not its low 32 bits.
    const qulonglong value = account.toULongLong(&ok, 10);
    return ok && value <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(value) : 0;
}

// --- builders -----------------------------------------------------------------------------------

QByteArray BuildLoginReply(std::uint32_t sessionPrefix, const QString& nickname, bool vip,
                           int titleNumber, std::uint16_t mapNumber) {
    // Payload offsets = frame offsets − 20.
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0x01, 0x00, 0x00}); // 20–25
    PutU16(payload, static_cast<std::uint32_t>(titleNumber));           // 26–27
    PutU16(payload, mapNumber);                                         // 28–29
    payload.append(QByteArray(6, '\0'));                                // 30–35
    QByteArray name = Gbk(nickname).left(14);
    // Never cut a two-byte character in half.
    if (name.size() == 14) {
        // Walks the characters by their lead bytes. One ASCII letter and seven Chinese characters
        // make 15 bytes, cut to 14; the walk then goes 1, 3 … 13, 15, and passing 14 shows that
        // the last byte is half a character. A name that ends cleanly stops at exactly 14.
        int i = 0;
        while (i < 14) {
            i += static_cast<unsigned char>(name[i]) >= 0x80 ? 2 : 1;
        }
        if (i > 14) {
            name.chop(1);
        }
    }
    PadTo(name, 14);
    payload.append(name);              // 36–49
    // Sizes are given as frame offset less header: padding to 101 payload bytes makes the next
    // byte written byte 121 of the frame.
    PadTo(payload, 121 - kHeaderSize); // 50–120
    PutU8(payload, vip ? 1 : 0);       // 121
    PadTo(payload, 128 - kHeaderSize);
    return BuildFrame(kZoneLogin, sessionPrefix, payload);
}

QByteArray BuildLoginNotice(std::uint32_t sessionPrefix, const QByteArray& noticeGbk) {
    // Byte 23 is 0xFF here and 0x01 in the normal login reply; both go out under the same command.
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0xFF, 0x00, 0x00});
    // The length counts the closing zero as well.
    PutU16(payload, static_cast<std::uint32_t>(noticeGbk.size() + 1));
    payload.append(noticeGbk);
    payload.append('\0');
    return BuildFrame(kZoneLogin, sessionPrefix, payload);
}

// The inner packet is copied unchanged with its own header, so the outer payload length is its
// size plus 8.
QByteArray BuildCarrier(std::uint32_t sessionPrefix, const QByteArray& inner) {
    QByteArray payload(8, '\0'); // bytes 20–27, then the inner packet from byte 28
    payload.append(inner);
    return BuildFrame(kCarrier, sessionPrefix, payload);
}

QByteArray BuildPlayerDetails(std::uint32_t sessionPrefix, std::uint32_t money,
                              const std::array<std::uint32_t, 9>& avatarLayers) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0x01});
    PutU32(payload, sessionPrefix); // the account, as the request carried it
    PadTo(payload, 76 - kHeaderSize);
    // The top four bits are cleared, so amounts above 0x0FFFFFFF lose their upper part instead of
    // being capped. The avatar ids below are treated alike.
    PutU32(payload, money & 0x0FFFFFFF);    // 76–79
    PutU16(payload, 0);                     // 80–81
    for (std::uint32_t id : avatarLayers) { // 82 … 117
        PutU32(payload, id & 0x0FFFFFFF);
    }
    PadTo(payload, 128 - kHeaderSize);
    return BuildFrame(kPlayerDetails, sessionPrefix, payload);
}

QByteArray BuildOnlineTime(std::uint32_t sessionPrefix, std::uint32_t seconds) {
    QByteArray payload(8, '\0');
    // Capped rather than wrapped: from 65535 seconds on, a little over 18 hours, the value stands
    // still. Together with the eight zeros this makes the ten-byte payload.
    PutU16(payload, std::min<std::uint32_t>(seconds, 0xFFFF));
    return BuildFrame(kOnlineTime, sessionPrefix, payload);
}

QByteArray BuildSceneChange(std::uint32_t sessionPrefix, std::uint16_t mapNumber, bool spellCast) {
    QByteArray payload = Payload({0x00, 0x00, 0x01, 0x00, 0x00, 0x00}); // 20–25
    // The two variants differ in bytes 26–27, which hold either text or the map code. Bytes 42–43
    // hold the map code in both.
    if (spellCast) {
        payload.append(Gbk(QStringLiteral("施法成功"))); // 26–33
        PadTo(payload, 42 - kHeaderSize);
        PutU16(payload, mapNumber); // 42–43
    } else {
        PutU16(payload, mapNumber); // 26–27
        PadTo(payload, 42 - kHeaderSize);
        PutU16(payload, mapNumber); // 42–43 (the same)
    }
    PadTo(payload, 48 - kHeaderSize);
    return BuildFrame(kChangeScene, sessionPrefix, payload);
}

QByteArray BuildSceneNotice(std::uint32_t sessionPrefix, const QString& text) {
    QByteArray payload = Payload({0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}); // byte 22 = 0xFF
    payload.append(Gbk(text));                                          // from byte 26
    payload.append('\0');
    return BuildFrame(kChangeScene, sessionPrefix, payload);
}

QByteArray BuildWildMonsters(std::uint32_t sessionPrefix,
                             const std::vector<std::uint16_t>& monsters) {
    // The count has to stay a single digit, so monsters after the ninth are left out.
    const std::size_t count = std::min<std::size_t>(monsters.size(), 9);
    QByteArray payload = Payload({0x00, 0x00, 0x00});
    PutU8(payload, static_cast<std::uint32_t>(count)); // byte 23: count digit
    PutU16(payload, 0);                                // 24–25
    for (std::size_t k = 0; k < count; ++k) {          // entries of 7 bytes from byte 26
        PutU16(payload, monsters[k]);
        // Levels and positions follow from the order in the list: the third monster gets level 12
        // and position 3.
        PutU8(payload, 10 + static_cast<std::uint32_t>(k)); // level of the wild monster
        PutU32(payload, static_cast<std::uint32_t>(k + 1)); // position in the scene
    }
    // Matters for short lists only: no monsters make 6 bytes and one makes 13, while two already
    // make 20.
    PadTo(payload, 16);
    return BuildFrame(kWildMonsters, sessionPrefix, payload);
}

QByteArray BuildPetBagEntry(const Pet& pet) {
    // The entry has room for four skills; further ones are left out, and the count byte below
    // agrees with what is written.
    const std::size_t k = std::min<std::size_t>(pet.skills.size(), 4);
    QByteArray entry;
    PutU32(entry, pet.id1);                      // 0–3
    PutU32(entry, pet.id2);                      // 4–7
    PadTo(entry, 23);                            // 8–22
    PutU16(entry, pet.species);                  // 23–24
    PutU8(entry, pet.level);                     // 25
    PutU32(entry, pet.experience);               // 26–29
    PutU8(entry, 0);                             // 30
    PutU8(entry, pet.gender);                    // 31
    PadTo(entry, 44);                            // 32–43
    PutU16(entry, pet.statB);                    // 44–45
    PadTo(entry, 56);                            // 46–55
    PutU16(entry, pet.statA);                    // 56–57
    PadTo(entry, 71);                            // 58–70
    PutU8(entry, static_cast<std::uint32_t>(k)); // 71
    for (std::size_t j = 0; j < k; ++j) {        // 72 …
        PutU16(entry, pet.skills[j].code);
        PutU8(entry, pet.skills[j].pp);
        PutU8(entry, 0);
    }
    // Entries vary in length: 84 bytes for none or one skill, 88 for two, 96 for four. Without the
    // separate case, a pet with no skills would come out at 80.
    PadTo(entry, k == 0 ? 84 : 84 + 4 * (static_cast<qsizetype>(k) - 1));
    return entry;
}

QByteArray BuildPetBagList(std::uint32_t sessionPrefix, const std::vector<Pet>& pets) {
    // At most six pets are sent. As entries differ in length, the second one's offset depends on
    // the first one's skill count: byte 113 after one skill, byte 117 after two.
    const std::size_t count = std::min<std::size_t>(pets.size(), 6);
    QByteArray payload(8, '\0');                       // 20–27
    PutU8(payload, static_cast<std::uint32_t>(count)); // 28
    for (std::size_t i = 0; i < count; ++i) {          // from 29
        payload.append(BuildPetBagEntry(pets[i]));
    }
    // The client reads every skill field as 16 bytes, past the end of a short last entry.
    payload.append(QByteArray(16, '\0'));
    return BuildFrame(kPetBagList, sessionPrefix, payload);
}

QByteArray BuildWarehouseList(std::uint32_t sessionPrefix, const std::vector<Pet>& pets) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0x01});
    PutU32(payload, sessionPrefix);
    PadTo(payload, 32 - kHeaderSize);
    PutU16(payload,
           static_cast<std::uint32_t>(std::min<std::size_t>(pets.size(), 0xFFFF))); // 32–33
    for (const Pet& pet : pets) { // 14-byte entries from 34
        // The species takes four bytes here, unlike the two in the bag entry: 4 + 4 + 4 + 1 + 1
        // makes the 14.
        PutU32(payload, pet.species);
        PutU32(payload, pet.id1);
        PutU32(payload, pet.id2);
        PutU8(payload, pet.level);
        PutU8(payload, pet.gender);
    }
    return BuildFrame(kWarehouseList, sessionPrefix, payload);
}

QByteArray BuildStoredPetDetails(std::uint32_t sessionPrefix, const Pet& pet) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0x01});
    PutU32(payload, pet.id1);     // 24–27
    PutU16(payload, 0);           // 28–29
    PutU16(payload, pet.species); // 30–31
    PutU8(payload, pet.level);    // 32
    PadTo(payload, 38 - kHeaderSize);
    PutU8(payload, pet.gender);      // 38
    PutU32(payload, pet.experience); // 39–42
    PadTo(payload, 78 - kHeaderSize);
    const std::size_t k = std::min<std::size_t>(pet.skills.size(), 6);
    PutU8(payload, static_cast<std::uint32_t>(k)); // 78
    // All six slots are written, unused ones as zeros, so the fields after them keep their place
    // whatever the skill count.
    for (std::size_t j = 0; j < 6; ++j) {          // 79–102
        PutU16(payload, j < k ? pet.skills[j].code : 0);
        PutU8(payload, j < k ? pet.skills[j].pp : 0);
        PutU8(payload, 0);
    }
    PadTo(payload, 108 - kHeaderSize);
    return BuildFrame(kStoredPetDetails, sessionPrefix, payload);
}

QByteArray BuildSkillCandidates(std::uint32_t sessionPrefix,
                                const std::vector<std::uint16_t>& codes) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0x01});
    PadTo(payload, 32 - kHeaderSize);
    // The count must fit one byte, and the loop uses the same capped number, so count and entries
    // agree.
    const std::size_t count = std::min<std::size_t>(codes.size(), 0xFF);
    PutU8(payload, static_cast<std::uint32_t>(count)); // 32
    for (std::size_t i = 0; i < count; ++i) {          // 4-byte entries from 33
        PutU16(payload, codes[i]);
        // Same entry shape as a pet's skills, with a fixed value where those carry their pp.
        PutU8(payload, 20);
        PutU8(payload, 0);
    }
    // Takes effect for an empty list alone, which makes 13 bytes; one code already makes 17.
    PadTo(payload, 16);
    return BuildFrame(kSkillCandidates, sessionPrefix, payload);
}

QByteArray BuildBattleStart(std::uint32_t sessionPrefix, std::uint16_t species) {
    // Byte 23 is 0x01 for a battle that starts; BuildOveruseNotice sends 0xFF there under the same
    // command.
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0x01});
    PutU32(payload, species);
    PutU32(payload, 0);
    return BuildFrame(kBattleRequest, sessionPrefix, payload);
}

QByteArray BuildOveruseNotice(std::uint32_t sessionPrefix) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0xFF});
    const QByteArray text = NoticeOveruse();
    PutU16(payload, static_cast<std::uint32_t>(text.size() + 1));
    payload.append(text);
    payload.append('\0');
    return BuildFrame(kBattleRequest, sessionPrefix, payload);
}

QByteArray BuildBattleOver(std::uint32_t sessionPrefix, bool won, std::uint32_t experience) {
    // Byte 23 carries the outcome. The experience is sent after a lost battle too, just as the
    // caller gives it.
    QByteArray payload = Payload({0x00, 0x00, 0x00, won ? 0x01 : 0x00});
    PutU32(payload, experience);
    PutU32(payload, 0);
    return BuildFrame(kBattleOver, sessionPrefix, payload);
}

// The command is the caller's, so one builder answers different requests; the result lands in byte
// 23.
QByteArray BuildAck(std::uint32_t command, std::uint32_t sessionPrefix, std::uint8_t result) {
    // Six bytes: never the ten of the online-time pattern.
    return BuildFrame(command, sessionPrefix, Payload({0x00, 0x00, 0x00, result, 0x00, 0x00}));
}

} // namespace xy::sim
