#pragma once

// The outgoing battle messages. Every body is lead word 0, payload length, payload, as upper-case
// hexadecimal text; the builders are pure so that each body can be checked as text, and the
// senders hand them to SendPacket with the header "95270000" + the command.

#include "game/run_context.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>

namespace xy {

// Kinds of battle action.
inline constexpr int kUseSkill = 0x01;       // operand: the skill code
inline constexpr int kBringInPet = 0x02;     // operand: the bag position of the pet that comes in
inline constexpr int kPreBattlePetGap = 100; // ms between two per-pet pre-battle requests

// 0x000B0018, 0x000B0002 and 0x000B0006 share the body "000000000000000400000000".
Text PreBattleAllBody();
Text BattleFollowUpBody();
Text TurnMessageBody();
// 0x000B000F for one bag position (1 to 4): "000000000000000C00000006" + pos + "02000000000001".
Text PreBattlePerPetBody(int position);
// 0x000B0001: "0000000000000009010000" + the species as 4 digits + "00000000".
Text BattleRequestBody(std::uint16_t species);
// 0x000B0003: "0000000000000006" + kind + position + "0000" + operand (4 digits).
Text BattleActionBody(int kind, int position, std::uint16_t operand);

// Four hexadecimal digits (a species code or a skill code as the packets and records carry them)
// as a number; nothing for any other text.
std::optional<std::uint16_t> FourDigitCode(std::string_view text);

// The pre-battle request for bag positions 1 to n: with the VIP flag the all-pets form once,
// otherwise the per-pet form for 1, 2, … n, 100 ms apart with no pause after the last. Returns
// after the last message, or early (false) when stop is requested during a pause.
bool SendPreBattleRequest(RunContext& ctx, int n, std::stop_token stop = {});
// One message each; they return at once. Safe from any thread.
void SendBattleRequest(RunContext& ctx, std::uint16_t species);
void SendBattleFollowUp(RunContext& ctx);
void SendBattleAction(RunContext& ctx, int kind, int position, std::uint16_t operand);
void SendTurnMessage(RunContext& ctx);

} // namespace xy
