#pragma once

// The requests of the pet bag window's actions: the skill candidates of a slot, making a pet the
// first one, storing it in the warehouse and replacing one of its skills. None of them waits for
// an answer; the next list shows the outcome.

#include "net/packet_sender.h"
#include "util/text.h"

namespace xy {

// The number is the species number in decimal; an empty slot's empty number goes out as 0000.

// 0x000B000D: the candidates that may replace a skill of the pet in the slot.
void RequestSkillCandidates(PacketSender& sender, const Text& number, int slot);

// 0x000B000C for slots 2 to 6; any other slot sends nothing. Returns whether it sent.
bool SendMakeFirstPet(PacketSender& sender, int slot);

// 0x000B0014 for slots 1 to 6; any other slot sends nothing. Returns whether it sent.
bool SendStorePet(PacketSender& sender, int slot);

// 0x000B000E: the skill at position (1 to 4) of the pet in the slot becomes the skill code (4
// hexadecimal digits).
void SendReplaceSkill(PacketSender& sender, const Text& number, int slot, int position,
                      const Text& code);

} // namespace xy
