/*
 * Turns the simulator's state into the frames the zone server sends. A builder appends its fields
 * in wire order, fills the gaps with zeros up to the next fixed offset and passes the payload to
 * BuildFrame with the command and the session prefix. Nothing is kept between calls. Offsets in
 * the trailing comments count from the start of the frame, so kHeaderSize is subtracted when
 * padding; those in the pet bag entry count from the start of the entry.
 */
#include "sim/messages.h"

#include "sim/notice_texts.h"

#include <algorithm>

namespace xy::sim {

namespace {

// Takes int because 0xFF in a list of char would be a narrowing error; only the low eight bits of
// each value are kept.
QByteArray Payload(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) {
        out.append(static_cast<char>(b));
    }
    return out;
}

// Only grows: bytes already at or past size stay as they are. A field that is too long is
// therefore not cut but shifts everything after it, so callers limit variable fields first.
void PadTo(QByteArray& bytes, qsizetype size) {
    if (bytes.size() < size) {
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    }
}

} // namespace

// "100001" gives 100001. Empty or non-numeric text and values above 4294967295 give 0, the same as
// the account "0".
std::uint32_t SessionPrefixOf(const QString& account) {
    bool ok = false;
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
        // Walks from the front, since the last byte alone does not tell a lead byte from a trail
        // byte. One ASCII letter and seven two-byte characters make 15 bytes, cut to 14: i runs 1,
        // 3, … 13, 15, so the last byte is half a character and is dropped. Seven two-byte
        // characters end at exactly 14 and stay whole.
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
    // The payload holds 30 bytes here and grows to 101, which puts the next byte at frame offset
    // 121.
    PadTo(payload, 121 - kHeaderSize); // 50–120
    PutU8(payload, vip ? 1 : 0);       // 121
    PadTo(payload, 128 - kHeaderSize);
    return BuildFrame(kZoneLogin, sessionPrefix, payload);
}

// Shares the command of the login reply; the fourth payload byte is 0xFF here and 0x01 there. The
// length includes the closing zero, so a text of 10 bytes announces 11.
QByteArray BuildLoginNotice(std::uint32_t sessionPrefix, const QByteArray& noticeGbk) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0xFF, 0x00, 0x00});
    PutU16(payload, static_cast<std::uint32_t>(noticeGbk.size() + 1));
    payload.append(noticeGbk);
    payload.append('\0');
    return BuildFrame(kZoneLogin, sessionPrefix, payload);
}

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
    // Keeps the low 28 bits, so the largest amount sent is 268435455; 0x10000005 would arrive as
    // 5. The layer ids below are masked the same way.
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
    // Stops at 65535 instead of wrapping: 70000 seconds are sent as 65535, not as 4464.
    PutU16(payload, std::min<std::uint32_t>(seconds, 0xFFFF));
    return BuildFrame(kOnlineTime, sessionPrefix, payload);
}

QByteArray BuildSceneChange(std::uint32_t sessionPrefix, std::uint16_t mapNumber, bool spellCast) {
    QByteArray payload = Payload({0x00, 0x00, 0x01, 0x00, 0x00, 0x00}); // 20–25
    // The text covers bytes 26–33 and so the place where the plain form has its first map number;
    // in this form the map stands only at 42.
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

// The text has no length field, unlike the login notice; its end is marked by the zero byte alone.
QByteArray BuildSceneNotice(std::uint32_t sessionPrefix, const QString& text) {
    QByteArray payload = Payload({0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}); // byte 22 = 0xFF
    payload.append(Gbk(text));                                          // from byte 26
    payload.append('\0');
    return BuildFrame(kChangeScene, sessionPrefix, payload);
}

QByteArray BuildWildMonsters(std::uint32_t sessionPrefix,
                             const std::vector<std::uint16_t>& monsters) {
    // Nine is the most a single count digit can show; further monsters are left out. They get
    // levels 10 to 18 and positions 1 to 9 in list order.
    const std::size_t count = std::min<std::size_t>(monsters.size(), 9);
    QByteArray payload = Payload({0x00, 0x00, 0x00});
    PutU8(payload, static_cast<std::uint32_t>(count)); // byte 23: count digit
    PutU16(payload, 0);                                // 24–25
    for (std::size_t k = 0; k < count; ++k) {          // entries of 7 bytes from byte 26
        PutU16(payload, monsters[k]);
        PutU8(payload, 10 + static_cast<std::uint32_t>(k)); // level of the wild monster
        PutU32(payload, static_cast<std::uint32_t>(k + 1)); // position in the scene
    }
    // Matters for short lists only: one monster makes 13 bytes and is filled to 16, two make 20
    // already.
    PadTo(payload, 16);
    return BuildFrame(kWildMonsters, sessionPrefix, payload);
}

// The length depends on the skills, so the next entry of a bag list starts wherever this one ends.
// Skills beyond the fourth are not sent.
QByteArray BuildPetBagEntry(const Pet& pet) {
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
    // Eight zero bytes follow the skills: four skills end at 88 and the entry at 96. Without
    // skills the formula would give 80, so that case is set to 84, the length of an entry with one
    // skill.
    PadTo(entry, k == 0 ? 84 : 84 + 4 * (static_cast<qsizetype>(k) - 1));
    return entry;
}

QByteArray BuildPetBagList(std::uint32_t sessionPrefix, const std::vector<Pet>& pets) {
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
        // Species takes four bytes and comes before the ids here; the bag entry has it in two
        // bytes after them.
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
    // All six slots are written, unused ones as zeros, so this block is always 24 bytes and the
    // message has a fixed size, unlike a bag entry.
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
    const std::size_t count = std::min<std::size_t>(codes.size(), 0xFF);
    PutU8(payload, static_cast<std::uint32_t>(count)); // 32
    for (std::size_t i = 0; i < count; ++i) {          // 4-byte entries from 33
        PutU16(payload, codes[i]);
        PutU8(payload, 20);
        PutU8(payload, 0);
    }
    // Has an effect only for an empty list, which ends at 13 bytes; one code already makes 17.
    PadTo(payload, 16);
    return BuildFrame(kSkillCandidates, sessionPrefix, payload);
}

QByteArray BuildBattleStart(std::uint32_t sessionPrefix, std::uint16_t species) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0x01});
    PutU32(payload, species);
    PutU32(payload, 0);
    return BuildFrame(kBattleRequest, sessionPrefix, payload);
}

// Answers with the command of the battle start, but with 0xFF as the fourth byte and a text laid
// out as in the login notice.
QByteArray BuildOveruseNotice(std::uint32_t sessionPrefix) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, 0xFF});
    const QByteArray text = NoticeOveruse();
    PutU16(payload, static_cast<std::uint32_t>(text.size() + 1));
    payload.append(text);
    payload.append('\0');
    return BuildFrame(kBattleRequest, sessionPrefix, payload);
}

QByteArray BuildBattleOver(std::uint32_t sessionPrefix, bool won, std::uint32_t experience) {
    QByteArray payload = Payload({0x00, 0x00, 0x00, won ? 0x01 : 0x00});
    // Written as given even for a lost battle; the caller decides what a battle yields.
    PutU32(payload, experience);
    PutU32(payload, 0);
    return BuildFrame(kBattleOver, sessionPrefix, payload);
}

// The caller names the command, so one layout can acknowledge different requests. The result takes
// the fourth byte, where the login and battle answers carry 0x01 or 0xFF.
QByteArray BuildAck(std::uint32_t command, std::uint32_t sessionPrefix, std::uint8_t result) {
    // Six bytes: never the ten of the online-time pattern.
    return BuildFrame(command, sessionPrefix, Payload({0x00, 0x00, 0x00, result, 0x00, 0x00}));
}

} // namespace xy::sim
