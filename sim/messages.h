#pragma once

// The command codes and the builders of every message the zone side sends. Layouts are those that
// the client reads (login, dispatch, profile and scene, pet bag, pet actions, warehouse, battles);
// byte offsets below count from the start of the frame, payload from byte 20.

#include "sim/frame_codec.h"
#include "sim/world.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace xy::sim {

// Commands.
inline constexpr std::uint32_t kCarrier = 0x00010002;
inline constexpr std::uint32_t kZoneLogin = 0x00030001;
inline constexpr std::uint32_t kChangeScene = 0x00030004;
inline constexpr std::uint32_t kPlayerDetails = 0x00030015;
inline constexpr std::uint32_t kCreditStart = 0x00030025;
inline constexpr std::uint32_t kOnlineTime = 0x00030033;
inline constexpr std::uint32_t kCreditEnd = 0x0003008D;
inline constexpr std::uint32_t kBattleRequest = 0x000B0001;
inline constexpr std::uint32_t kBattleFollowUp = 0x000B0002;
inline constexpr std::uint32_t kBattleAction = 0x000B0003;
inline constexpr std::uint32_t kBattleOver = 0x000B0004;
inline constexpr std::uint32_t kTurn = 0x000B0006;
inline constexpr std::uint32_t kBeforeTakeAlong = 0x000B000A;
inline constexpr std::uint32_t kMakeFirst = 0x000B000C;
inline constexpr std::uint32_t kSkillCandidates = 0x000B000D;
inline constexpr std::uint32_t kReplaceSkill = 0x000B000E;
inline constexpr std::uint32_t kPreBattlePerPet = 0x000B000F;
inline constexpr std::uint32_t kStoredPetDetails = 0x000B0012;
inline constexpr std::uint32_t kTakeAlong = 0x000B0013;
inline constexpr std::uint32_t kStorePet = 0x000B0014;
inline constexpr std::uint32_t kReleasePet = 0x000B0015;
inline constexpr std::uint32_t kPreBattleAll = 0x000B0018;
inline constexpr std::uint32_t kWarehouseList = 0x000B0067;
inline constexpr std::uint32_t kPetBagList = 0x000B0069;
inline constexpr std::uint32_t kWildMonsters = 0x000F0004;

// --- builders of the zone side's messages (sessionPrefix = the account number) ----------------

// 0x00030001 login reply, 122+ bytes: title number at bytes 26–27, map code at bytes 28–29,
// nickname (GBK, 14 bytes, zero-filled) at bytes 36–49, VIP digit in byte 121's low nibble.
QByteArray BuildLoginReply(std::uint32_t sessionPrefix, const QString& nickname, bool vip,
                           int titleNumber, std::uint16_t mapNumber);
// 0x00030001 carrying one of the notices.
QByteArray BuildLoginNotice(std::uint32_t sessionPrefix, const QByteArray& noticeGbk);
// The packet wrapped in 0x00010002 (the inner packet from byte 28 on).
QByteArray BuildCarrier(std::uint32_t sessionPrefix, const QByteArray& inner);

// 0x00030015: money at bytes 76–79, avatar layer k at bytes 78 + 4k … 81 + 4k.
QByteArray BuildPlayerDetails(std::uint32_t sessionPrefix, std::uint32_t money,
                              const std::array<std::uint32_t, 9>& avatarLayers);
// Online time: lead word 0, payload length 10, eight zero bytes, seconds (16 bits).
QByteArray BuildOnlineTime(std::uint32_t sessionPrefix, std::uint32_t seconds);
// 0x00030004 entering a map: map code at bytes 26–27; spellCast: the 施法成功 variant with the
// map code at bytes 42–43.
QByteArray BuildSceneChange(std::uint32_t sessionPrefix, std::uint16_t mapNumber, bool spellCast);
// 0x00030004 notice: byte 22 = 0xFF, GBK text from byte 26, zero-terminated.
QByteArray BuildSceneNotice(std::uint32_t sessionPrefix, const QString& text);
// 0x000F0004: count in byte 23, species codes at bytes 26 + 7(k−1).
QByteArray BuildWildMonsters(std::uint32_t sessionPrefix,
                             const std::vector<std::uint16_t>& monsters);

// 0x000B0069: count in byte 28, pet entries from byte 29 (84 + 4(k−1) bytes each).
QByteArray BuildPetBagList(std::uint32_t sessionPrefix, const std::vector<Pet>& pets);
// One pet entry of the bag list.
QByteArray BuildPetBagEntry(const Pet& pet);
// 0x000B0067: count at bytes 32–33, 14-byte entries from byte 34.
QByteArray BuildWarehouseList(std::uint32_t sessionPrefix, const std::vector<Pet>& pets);
// 0x000B0012: species at bytes 30–31, gender byte 38, skill count byte 78, skills from byte 79.
QByteArray BuildStoredPetDetails(std::uint32_t sessionPrefix, const Pet& pet);
// 0x000B000D: count in byte 32, 4-byte entries from byte 33.
QByteArray BuildSkillCandidates(std::uint32_t sessionPrefix,
                                const std::vector<std::uint16_t>& codes);

// Battle messages from the zone side.
QByteArray BuildBattleStart(std::uint32_t sessionPrefix, std::uint16_t species);
QByteArray BuildOveruseNotice(std::uint32_t sessionPrefix); // 0x000B0001 with the notice
QByteArray BuildBattleOver(std::uint32_t sessionPrefix, bool won, std::uint32_t experience);
// A short answer to a request the client does not read.
QByteArray BuildAck(std::uint32_t command, std::uint32_t sessionPrefix, std::uint8_t result = 0);

// The account number as a session prefix value (0 when not a decimal number).
std::uint32_t SessionPrefixOf(const QString& account);

} // namespace xy::sim
