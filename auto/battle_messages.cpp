/*
 * Composes the battle messages as hexadecimal text and hands them to the context's sender. The
 * builders make the bodies and the senders pair them with the command's header. The payload
 * lengths are written into the literals, so every field must keep its width. SendPreBattleRequest
 * is the one sender that may pause between messages and be cut short.
 */
#include "battle_messages.h"

#include "net/command_codes.h"
#include "util/delay.h"

#include <cctype>
#include <cstdio>

namespace xy {

namespace {

constexpr std::string_view kFourZeroBytes = "000000000000000400000000";

// digits is a minimum width: Hex(302, 4) gives "012E", but a larger value would run wider. Hence
// the & 0xFF of the callers with two digits.
Text Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

} // namespace

Text PreBattleAllBody() {
    return Text(kFourZeroBytes);
}

Text BattleFollowUpBody() {
    return Text(kFourZeroBytes);
}

Text TurnMessageBody() {
    return Text(kFourZeroBytes);
}

Text PreBattlePerPetBody(int position) {
    // Length 0x0C covers the 4 bytes 00000006, the position and 7 fixed bytes.
    return ConcatTexts("000000000000000C00000006", Hex(position & 0xFF, 2), "02000000000001");
}

Text BattleRequestBody(std::uint16_t species) {
    return ConcatTexts("0000000000000009010000", Hex(species, 4), "00000000");
}

Text BattleActionBody(int kind, int position, std::uint16_t operand) {
    // Kind 1, position 2 and operand 0x012E give "000000000000000601020000012E", whose payload is
    // 6 bytes.
    return ConcatTexts("0000000000000006", Hex(kind & 0xFF, 2), Hex(position & 0xFF, 2), "0000",
                       Hex(operand, 4));
}

std::optional<std::uint16_t> FourDigitCode(std::string_view text) {
    if (text.size() != 4)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        // The cast matters because isdigit is undefined for negative values, which bytes above
        // 0x7F can be as plain char.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                      : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint16_t>(value);
}

bool SendPreBattleRequest(RunContext& ctx, int n, std::stop_token stop) {
    if (ctx.automation.vip.load() == 1) {
        ctx.sender.SendPacket(CommandHeader(Command::PreBattleAll), PreBattleAllBody());
        return true;
    }
    for (int position = 1; position <= n; ++position) {
        // Pausing before every message but the first leaves no pause after the last: n = 3 makes
        // two pauses. With n below 1 nothing is sent and the result is true.
        if (position > 1 && !Delay(kPreBattlePetGap, stop))
            return false;
        ctx.sender.SendPacket(CommandHeader(Command::PreBattlePerPet),
                              PreBattlePerPetBody(position));
    }
    return true;
}

void SendBattleRequest(RunContext& ctx, std::uint16_t species) {
    ctx.sender.SendPacket(CommandHeader(Command::BattleRequest), BattleRequestBody(species));
}

void SendBattleFollowUp(RunContext& ctx) {
    ctx.sender.SendPacket(CommandHeader(Command::BattleFollowUp), BattleFollowUpBody());
}

void SendBattleAction(RunContext& ctx, int kind, int position, std::uint16_t operand) {
    ctx.sender.SendPacket(CommandHeader(Command::BattleAction),
                          BattleActionBody(kind, position, operand));
}

void SendTurnMessage(RunContext& ctx) {
    ctx.sender.SendPacket(CommandHeader(Command::BattleTurn), TurnMessageBody());
}

} // namespace xy
