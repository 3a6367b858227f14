#include "warehouse_packets.h"

#include "net/command_codes.h"
#include "net/packet_codec.h"

#include <algorithm>
#include <optional>

namespace xy {

namespace {

// Characters of the pet count and of the first entry in a warehouse list.
constexpr int kCountPos = 65;
constexpr int kEntriesPos = 69;
constexpr int kEntryLength = 28;
// Species, two identifiers and the level: the last character read is 26 (27-28 are not read).
constexpr int kEntryReadLength = 26;
// The header of command 0x000B0512, which may follow the list in the same text.
constexpr std::string_view kListEndMarker = "95270000000B0512";

// Details reply: species, gender digit, skill count digit and the skill field.
constexpr int kDetailsSpeciesPos = 61;
constexpr int kDetailsGenderPos = 78;
constexpr int kDetailsSkillCountPos = 158;
constexpr int kDetailsSkillsPos = 159;
constexpr int kSkillLength = 8;

constexpr std::string_view kFourZeroBytes = "000000000000000400000000";

bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

// A field missing from the text stays empty instead of reading as 0.
Text HexToDecimal(Text hex) {
    return hex.empty() ? Text() : ConvertRadix(hex, 16, 10);
}

Text PadNumber(const Text& number) {
    return number.empty() ? Text() : PadWithZeros(number, 3);
}

// Where the packet at the start of the text ends, in characters, when the text holds all of it:
// its payload length says so. Nothing for a text cut short or a length that cannot be read.
std::optional<std::size_t> WholePacketEnd(std::string_view packetText) {
    const Text lengthField = TextField(packetText, frame::kPayloadLengthPos, 8);
    if (lengthField.size() != 8 || !IsHex(lengthField))
        return std::nullopt;
    const std::size_t end =
        frame::kPayloadPos - 1 + 2 * static_cast<std::size_t>(std::stoul(lengthField, nullptr, 16));
    if (end > packetText.size())
        return std::nullopt;
    return end;
}

// The rows read before a broken entry are of no use.
WarehouseList BrokenList() {
    return {.broken = true, .rows = {}};
}

Text StoredPetAddress(const Text& decimalNumber, const Text& firstId) {
    return ConcatTexts(SpeciesField(decimalNumber), firstId);
}

} // namespace

WarehouseList ParseWarehouseList(std::string_view packetText, const ReferenceData& reference) {
    WarehouseList list;
    const Text countText = HexToDecimal(TextField(packetText, kCountPos, 4));
    const int count = countText.empty() ? 0 : std::stoi(countText);
    const std::optional<std::size_t> packetEnd = WholePacketEnd(packetText);
    for (int i = 1; i <= count; ++i) {
        const int entryPos = kEntriesPos + kEntryLength * (i - 1);
        // The server may count more pets than it lists: in a whole packet, entries that would
        // start past its end end the list, as the next packet's header does.
        if (packetEnd && static_cast<std::size_t>(entryPos - 1) >= *packetEnd)
            break;
        // The next packet's header within the entry ends the list, also where the list packet
        // itself ends inside that entry (at most six of its bytes come before the header).
        const Text entry = TextField(packetText, entryPos, kEntryLength);
        if (entry.find(kListEndMarker) != Text::npos)
            break;
        // Any other whole packet that ends inside an entry was not built as a list.
        if (packetEnd && static_cast<std::size_t>(entryPos - 1 + kEntryLength) > *packetEnd)
            return BrokenList();
        // An entry cut off before its level is as broken as one that is missing.
        if (static_cast<int>(entry.size()) < kEntryReadLength ||
            !IsHex(std::string_view(entry).substr(0, kEntryReadLength)))
            return BrokenList();
        const Text number = PadWithZeros(HexToDecimal(entry.substr(0, 8)), 3);
        list.rows.push_back({.id = std::to_string(count - i + 1),
                             .number = number,
                             .name = reference.PetName(number),
                             .level = HexToDecimal(entry.substr(24, 2)),
                             .firstId = entry.substr(8, 8),
                             .secondId = entry.substr(16, 8)});
    }
    return list;
}

bool WarehouseListEndsInsideAnEntry(std::string_view packetText) {
    const std::optional<std::size_t> packetEnd = WholePacketEnd(packetText);
    const std::size_t entriesStart = kEntriesPos - 1;
    if (!packetEnd || *packetEnd != packetText.size() || *packetEnd <= entriesStart)
        return false;
    const Text countText = HexToDecimal(TextField(packetText, kCountPos, 4));
    const std::size_t count = countText.empty() ? 0 : std::stoul(countText);
    const std::size_t entryCharacters = *packetEnd - entriesStart;
    return entryCharacters % kEntryLength != 0 && count * kEntryLength > entryCharacters;
}

StoredPetDetails ParseStoredPetDetails(std::string_view packetText,
                                       const ReferenceData& reference) {
    StoredPetDetails details;
    details.number = PadNumber(HexToDecimal(TextField(packetText, kDetailsSpeciesPos, 4)));
    details.male = TextField(packetText, kDetailsGenderPos, 1) == "1";
    // The low digit of the count byte, read as a decimal digit; the window has four skill places.
    const Text countDigit = TextField(packetText, kDetailsSkillCountPos, 1);
    const int skillCount = countDigit.size() == 1 && countDigit[0] >= '0' && countDigit[0] <= '9'
                               ? countDigit[0] - '0'
                               : 0;
    const Text skills = TextField(packetText, kDetailsSkillsPos, kSkillLength * 6);
    for (int j = 0; j < std::min(skillCount, 4); ++j) {
        const auto at = static_cast<std::size_t>(j);
        const int pos = 1 + kSkillLength * j;
        details.skillCodes[at] = TextField(skills, pos, 4);
        details.skillPp[at] = HexToDecimal(TextField(skills, pos + 4, 2));
        details.skillNames[at] = reference.SkillName(details.skillCodes[at]);
    }
    return details;
}

Text SpeciesField(const Text& decimalNumber) {
    if (decimalNumber.empty())
        return {};
    Text number = decimalNumber;
    return PadWithZeros(ConvertRadix(number, 10, 16), 4);
}

bool CanAddressStoredPet(const Text& decimalNumber, const Text& firstId) {
    return SpeciesField(decimalNumber).size() == 4 && firstId.size() == 8 && IsHex(firstId);
}

void RequestWarehouseList(PacketSender& sender) {
    sender.SendPacket(CommandHeader(Command::WarehouseList), kFourZeroBytes);
}

void RequestStoredPetDetails(PacketSender& sender, const Text& decimalNumber, const Text& firstId) {
    sender.SendPacket(
        CommandHeader(Command::StoredPetDetails),
        ConcatTexts("000000000000000A00010000", StoredPetAddress(decimalNumber, firstId)));
}

void SendBeforeTakeAlong(PacketSender& sender) {
    sender.SendPacket(CommandHeader(Command::BeforeTakeAlong), kFourZeroBytes);
}

void SendTakeAlong(PacketSender& sender, const Text& decimalNumber, const Text& firstId) {
    sender.SendPacket(
        CommandHeader(Command::TakeAlong),
        ConcatTexts("00000000000000090000", StoredPetAddress(decimalNumber, firstId), "00"));
}

void SendReleasePet(PacketSender& sender, const Text& decimalNumber, const Text& firstId) {
    sender.SendPacket(
        CommandHeader(Command::ReleasePet),
        ConcatTexts("00000000000000080000", StoredPetAddress(decimalNumber, firstId)));
}

} // namespace xy
