/*
 * Builds each request as digits in text behind a command header. The first sixteen digits end in
 * the number of bytes that follow them, for example 5 for 0000, a four-digit species and a
 * two-digit slot, so a change to a body's length has to change that number too.
 */
#include "pet_action_packets.h"

#include "game/warehouse_packets.h"
#include "net/command_codes.h"

#include <string>

namespace xy {

namespace {

// The requests' fixed length keeps an empty slot's species at four digits.
Text BagSpecies(const Text& number) {
    return number.empty() ? Text("0000") : SpeciesField(number);
}

} // namespace

void RequestSkillCandidates(PacketSender& sender, const Text& number, int slot) {
    sender.SendPacket(
        CommandHeader(Command::SkillCandidates),
        ConcatTexts("00000000000000050000", BagSpecies(number), "0", std::to_string(slot)));
}

bool SendMakeFirstPet(PacketSender& sender, int slot) {
    // Only one-digit slots pass, so the "0" before the slot keeps that field at two digits.
    if (slot < 2 || slot > 6)
        return false;
    sender.SendPacket(CommandHeader(Command::MakeFirst),
                      ConcatTexts("00000000000000020", std::to_string(slot), "01"));
    return true;
}

bool SendStorePet(PacketSender& sender, int slot) {
    if (slot < 1 || slot > 6)
        return false;
    sender.SendPacket(CommandHeader(Command::StorePet),
                      ConcatTexts("00000000000000010", std::to_string(slot)));
    return true;
}

// Slot 2, position 3 and code 0A1B end the body as 02030A1B. Slot and position must be single
// digits to keep its length.
void SendReplaceSkill(PacketSender& sender, const Text& number, int slot, int position,
                      const Text& code) {
    sender.SendPacket(CommandHeader(Command::ReplaceSkill),
                      ConcatTexts("00000000000000080000", BagSpecies(number), "0",
                                  std::to_string(slot), "0", std::to_string(position), code));
}

} // namespace xy
