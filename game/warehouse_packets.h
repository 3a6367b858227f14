#pragma once

// The pet warehouse on the wire: the list of stored pets (0x000B0067), the details of one stored
// pet (0x000B0012), and the requests that view, take along and release a stored pet.

#include "game/reference_data.h"
#include "net/packet_sender.h"
#include "util/text.h"

#include <array>
#include <string_view>
#include <vector>

namespace xy {

// One row of the warehouse list view, its six columns in order.
struct StoredPetRow {
    Text id;       // ID: counted down, the first pet of the list gets the pet count
    Text number;   // 编号: species number in decimal, padded to 3 digits
    Text name;     // 名称: PetName of the number
    Text level;    // 等级: decimal text
    Text firstId;  // 识别码: 8 hexadecimal characters as received
    Text secondId; // 识别码2
};

struct WarehouseList {
    // An entry lay beyond the received text or was not hexadecimal: the rows read before it are
    // of no use and the whole list has to be asked for again.
    bool broken = false;
    std::vector<StoredPetRow> rows;
};

// Reads a warehouse list, possibly joined from two chunks: the pet count at characters 65-68,
// then entries of 28 characters. The list ends before the count where the text holds the whole
// packet and the next entry would start past its end, or at an entry that holds the header of
// command 0x000B0512 (what follows is another packet). It is broken where an entry is cut off.
WarehouseList ParseWarehouseList(std::string_view packetText, const ReferenceData& reference);

// Whether the text is one whole list packet that ends inside an entry its count promises: the
// packet that follows decides whether the list ends there (the header of 0x000B0512 within that
// entry) or is broken, so the dispatcher holds it for the next packet.
bool WarehouseListEndsInsideAnEntry(std::string_view packetText);

struct StoredPetDetails {
    Text number; // species number in decimal, padded to 3 digits; empty when unreadable
    bool male = false;
    // Up to four skills; the entries of missing skills are empty.
    std::array<Text, 4> skillCodes; // 4 hexadecimal digits
    std::array<Text, 4> skillPp;    // decimal text
    std::array<Text, 4> skillNames; // SkillName of the code
};

StoredPetDetails ParseStoredPetDetails(std::string_view packetText, const ReferenceData& reference);

// The species of a list row as the requests carry it: 4 hexadecimal digits; the empty text for
// an empty number.
Text SpeciesField(const Text& decimalNumber);

// Whether a row's number and first identifier fit the requests' fixed lengths (2 bytes of species,
// 4 bytes of identifier): nothing is sent for a row that does not.
bool CanAddressStoredPet(const Text& decimalNumber, const Text& firstId);

void RequestWarehouseList(PacketSender& sender);
// 0x000B0012: the details of the stored pet.
void RequestStoredPetDetails(PacketSender& sender, const Text& decimalNumber, const Text& firstId);
// 0x000B000A, sent before every take-along.
void SendBeforeTakeAlong(PacketSender& sender);
// 0x000B0013: the stored pet goes into the bag.
void SendTakeAlong(PacketSender& sender, const Text& decimalNumber, const Text& firstId);
// 0x000B0015: the stored pet is released for good.
void SendReleasePet(PacketSender& sender, const Text& decimalNumber, const Text& firstId);

} // namespace xy
