// The warehouse list and the stored-pet details as the server sends them, read into the rows and
// the detail view the warehouse window shows.

#include "game/warehouse_packets.h"
#include "util/gbk.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace xy;

namespace {

// The width is a minimum: Hex(10, 2) gives "0A", but Hex(300, 2) gives the three digits "12C" and
// would shift every field after it. Callers keep each value within its width.
Text Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

// 14 bytes: species, two identifiers, level, one byte not read.
Text Entry(unsigned species, const char* firstId, const char* secondId, unsigned level) {
    // Entry(2, "00100001", "5A000001", 10) gives "00000002001000015A0000010A02", which is 28
    // digits. Both identifiers must be 8 digits long, or the entries after this one no longer
    // start at multiples of 28.
    return ConcatTexts(Hex(species, 8), firstId, secondId, Hex(level, 2), "02");
}

// A 0x000B0067 packet: 12 payload bytes before the count, then the entries as given. The payload
// length counts them, unless entryBytes says how many bytes of entries the packet should have.
Text ListPacket(unsigned count, const Text& entries, std::size_t entryBytes = 0) {
    const Text payload = ConcatTexts("000000010001E24000000000", Hex(count, 4), entries);
    // Three whole entries give 14 + 42 = 56 bytes, written as 00000038. Passing 5 * 14 with the
    // same three entries announces 84 bytes while 56 are there, which makes a packet cut short.
    // Entries cut at an odd digit have their length rounded down.
    const std::size_t length = entryBytes == 0 ? payload.size() / 2 : 14 + entryBytes;
    return ConcatTexts("95270000000B0067", "0001E240", "00000000",
                       Hex(static_cast<unsigned>(length), 8), payload);
}

// The 0x000B0512 packet that may follow a list in the same read.
const Text kEndMarkerPacket = "95270000000B05120001E2400000000000000004000000FF";

// 42 bytes, or 84 digits. The tests cut this text with substr, which counts digits, so 28 is one
// entry and 28 + 10 is one entry and 5 bytes of the next.
const Text kThreePets =
    ConcatTexts(Entry(2, "00100001", "5A000001", 10), Entry(989, "00100002", "5A000002", 22),
                Entry(1719, "00100003", "5A000003", 70));

// One packet text and what reading it must give. The cases that expect a broken list all expect no
// rows, even where whole entries come before the bad one.
struct ListCase {
    const char* what;
    Text packet;
    bool broken;
    // ID, 编号, 名称 (UTF-8), 等级, 识别码, 识别码2 of each row
    std::vector<std::array<const char*, 6>> rows;
};

// GoogleTest finds this by the argument's type and shows the description when a case fails,
// instead of the bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.what;
}

class WarehouseListTest : public testing::TestWithParam<ListCase> {
protected:
    // Pet names come from the reference data, so it has to be loaded before a packet is read.
    // GoogleTest builds a new fixture for each case, so no case sees another's data.
    void SetUp() override { reference.LoadReferenceData(ReferenceText()); }
    ReferenceData reference;
};

TEST_P(WarehouseListTest, ReadsTheRows) {
    const ListCase& c = GetParam();
    const WarehouseList list = ParseWarehouseList(c.packet, reference);
    EXPECT_EQ(list.broken, c.broken);
    // Has to stop the test on a mismatch, because the loop indexes list.rows by the number of
    // expected rows.
    ASSERT_EQ(list.rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const StoredPetRow& row = list.rows[i];
        const auto& expected = c.rows[i];
        EXPECT_EQ(row.id, expected[0]) << "row " << i;
        EXPECT_EQ(row.number, expected[1]) << "row " << i;
        // The rows hold names in GBK, while the expected ones are written in UTF-8 in this source.
        EXPECT_EQ(row.name, GbkFromUtf8(expected[2])) << "row " << i;
        EXPECT_EQ(row.level, expected[3]) << "row " << i;
        EXPECT_EQ(row.firstId, expected[4]) << "row " << i;
        EXPECT_EQ(row.secondId, expected[5]) << "row " << i;
    }
}

// Row ids count down from the packet's count, not from the number of entries found: a count of 5
// with three entries gives 5, 4, 3. Species numbers are padded to three digits, so 7 reads "007"
// and 1719 stays as it is. A whole packet that stops between entries is accepted with fewer rows
// than promised. One that stops inside an entry is broken, unless the 0x000B0512 packet follows
// closely enough; a 0x000B0069 packet in the same place does not help.
INSTANTIATE_TEST_SUITE_P(
    Lists, WarehouseListTest,
    testing::Values(
        ListCase{"three pets, counted down",
                 ListPacket(3, kThreePets),
                 false,
                 {{"3", "002", "喵呜", "10", "00100001", "5A000001"},
                  {"2", "989", "彩蛋胖胖", "22", "00100002", "5A000002"},
                  {"1", "1719", "邪皇", "70", "00100003", "5A000003"}}},
        ListCase{"species 7 padded, an unknown species without a name",
                 ListPacket(1, Entry(7, "0000ABCD", "00000000", 1)),
                 false,
                 {{"1", "007", "", "1", "0000ABCD", "00000000"}}},
        ListCase{"count 0", ListPacket(0, kThreePets), false, {}},
        ListCase{"ends inside the third entry",
                 ListPacket(3, kThreePets.substr(0, 28 * 2 + 20)),
                 true,
                 {}},
        ListCase{"ends before the third entry's species is complete",
                 ListPacket(3, kThreePets.substr(0, 28 * 2 + 5)),
                 true,
                 {}},
        ListCase{"a whole packet whose count promises more pets than it lists",
                 ListPacket(5, kThreePets),
                 false,
                 {{"5", "002", "喵呜", "10", "00100001", "5A000001"},
                  {"4", "989", "彩蛋胖胖", "22", "00100002", "5A000002"},
                  {"3", "1719", "邪皇", "70", "00100003", "5A000003"}}},
        ListCase{"a whole packet that promises more, followed by the next packet",
                 ConcatTexts(ListPacket(5, kThreePets.substr(0, 28)), kEndMarkerPacket),
                 false,
                 {{"5", "002", "喵呜", "10", "00100001", "5A000001"}}},
        ListCase{"a packet cut short before entries its count promises",
                 ListPacket(5, kThreePets, 5 * 14),
                 true,
                 {}},
        ListCase{"a whole packet that ends inside an entry, with the next packet after it",
                 ConcatTexts(ListPacket(3, kThreePets.substr(0, 28 + 10)), kEndMarkerPacket),
                 false,
                 {{"3", "002", "喵呜", "10", "00100001", "5A000001"}}},
        ListCase{"a whole packet that ends inside an entry, with another packet after it",
                 ConcatTexts(ListPacket(3, kThreePets.substr(0, 28 + 10)),
                             "95270000000B00690001E2400000000000000004000000FF"),
                 true,
                 {}},
        ListCase{"an entry that is not hexadecimal",
                 ListPacket(2, ConcatTexts(Entry(2, "00100001", "5A000001", 10),
                                           "00000002ZZ1000025A0000020A02")),
                 true,
                 {}},
        ListCase{"the next packet's header ends the list",
                 ListPacket(3, ConcatTexts(Entry(2, "00100001", "5A000001", 10),
                                           "95270000000B05120001E2400000000000000004")),
                 false,
                 {{"3", "002", "喵呜", "10", "00100001", "5A000001"}}},
        ListCase{
            "a text that ends before the count", Text("95270000000B00670001E240"), false, {}}));

// A list packet cut inside its third entry, with the 0x000B0512 packet right after it: the list
// ends at that entry while the header lies within it, that is while at most six bytes of the cut
// entry come before it; with more, the header straddles the entry and the list is broken.
class CutBeforeTheEndPacket : public testing::TestWithParam<int> {};

// The marker's first 8 bytes, 95270000000B0512, decide the outcome. An entry has 14 bytes, so
// after 6 bytes of a cut entry the header just fits (6 + 8 = 14), and after 7 it runs one byte
// over.
TEST_P(CutBeforeTheEndPacket, EndsTheListWhereTheHeaderLiesWithinTheEntry) {
    const int cutEntryBytes = GetParam();
    ReferenceData reference;
    reference.LoadReferenceData(ReferenceText());
    // The cut is given in bytes and substr takes digits, hence the doubling: a cut of 6 keeps 56 +
    // 12 = 68 digits, two whole entries and 6 bytes of the third. The length field counts the
    // shortened entries, so the packet itself is whole.
    const Text list = ListPacket(5, kThreePets.substr(0, 2 * 28 + 2 * cutEntryBytes));
    // Holds for every cut in the range, on both sides of the limit of six, because it looks at the
    // list packet alone and not at what follows.
    EXPECT_TRUE(WarehouseListEndsInsideAnEntry(list));
    const WarehouseList read = ParseWarehouseList(ConcatTexts(list, kEndMarkerPacket), reference);
    if (cutEntryBytes <= 6) {
        EXPECT_FALSE(read.broken);
        ASSERT_EQ(read.rows.size(), 2u);
        // The count is 5, so the two entries kept are numbered 5 and 4.
        EXPECT_EQ(read.rows[0].id, "5");
        EXPECT_EQ(read.rows[1].id, "4");
        EXPECT_EQ(read.rows[1].number, "989");
    } else {
        EXPECT_TRUE(read.broken);
        // The two whole entries before the cut are dropped as well.
        EXPECT_TRUE(read.rows.empty());
    }
    // Alone, the cut list is broken.
    EXPECT_TRUE(ParseWarehouseList(list, reference).broken);
}

// Range leaves out its end, so the cuts run from 1 to 13 bytes. With 0 or 14 the packet would end
// between entries and not inside one.
INSTANTIATE_TEST_SUITE_P(CutEntryBytes, CutBeforeTheEndPacket, testing::Range(1, 14));

// Three things must hold together: the text is exactly one packet of its announced length, it ends
// partway through an entry, and the count promises that entry. Each false case below lacks at
// least one of them.
TEST(WarehouseListEndsInsideAnEntry, OnlyAWholePacketCutInsideAPromisedEntry) {
    EXPECT_FALSE(WarehouseListEndsInsideAnEntry(ListPacket(3, kThreePets)));
    EXPECT_FALSE(WarehouseListEndsInsideAnEntry(ListPacket(5, kThreePets))); // whole entries
    // 30 digits are one entry and one byte of the next. A count of 0 promises neither, so the odd
    // byte does not matter; the same bytes under a count of 3 give true on the next line.
    EXPECT_FALSE(WarehouseListEndsInsideAnEntry(ListPacket(0, kThreePets.substr(0, 30))));
    EXPECT_TRUE(WarehouseListEndsInsideAnEntry(ListPacket(3, kThreePets.substr(0, 30))));
    // Not one whole packet: cut short of its length, or followed by more.
    EXPECT_FALSE(WarehouseListEndsInsideAnEntry(ListPacket(3, kThreePets, 3 * 14 + 2)));
    EXPECT_FALSE(WarehouseListEndsInsideAnEntry(
        ConcatTexts(ListPacket(3, kThreePets.substr(0, 30)), kEndMarkerPacket)));
    // These 12 bytes end before the length field at bytes 16-19, so nothing says how long the
    // packet should be.
    EXPECT_FALSE(WarehouseListEndsInsideAnEntry("95270000000B00670001E240"));
}

TEST(WarehouseListJoined, ReadsAListJoinedFromTwoChunks) {
    ReferenceData reference;
    reference.LoadReferenceData(ReferenceText());
    Text entries;
    for (unsigned i = 1; i <= 110; ++i)
        entries += Entry(i, "00100000", "5A000000", i % 100);
    // 68 digits come before the entries and 110 entries take 3080, so the text has 3148 digits.
    // The split at 2880 falls 12 digits into the 101st entry, in the middle of its first
    // identifier, which shows that an entry may span two chunks.
    const Text packet = ListPacket(110, entries);
    // The dispatcher joins the two chunks without a separator.
    const Text joined = ConcatTexts(packet.substr(0, 2880), packet.substr(2880));
    const WarehouseList list = ParseWarehouseList(joined, reference);
    // Both assertions come before front and back, which must not be called on an empty list.
    ASSERT_FALSE(list.broken);
    ASSERT_EQ(list.rows.size(), 110u);
    EXPECT_EQ(list.rows.front().id, "110");
    EXPECT_EQ(list.rows.back().id, "1");
    // Ids run down while the entries run up, so the last row has id 1 and species 110.
    EXPECT_EQ(list.rows.back().number, "110");
}

// A 0x000B0012 packet: species at payload bytes 10-11, gender byte 18, skill count byte 58 and
// six 4-byte skills from byte 59.
Text DetailsPacket(unsigned species, unsigned gender, unsigned skillCount, const Text& skills) {
    // The fixed parts put each field in its place: 8 + 2 bytes lead to the species at 10, one byte
    // and five zero bytes to the gender at 18, and 39 zero bytes to the count at 58.
    Text payload = ConcatTexts("0000000100100003", "0000", Hex(species, 4), "46", Text(10, '0'),
                               Hex(gender, 2), Text(78, '0'), Hex(skillCount, 2), skills);
    // Fills the skills up to 24 bytes, so the payload has 93 bytes whatever is given. The text
    // must not exceed 48 digits, because the subtraction is unsigned and would wrap to a huge
    // length.
    payload += Text(48 - skills.size(), '0');
    payload += "00000000000000000000";
    return ConcatTexts("95270000000B0012", "0001E240", "00000000", Hex(payload.size() / 2, 8),
                       payload);
}

// A details packet and the view it must give. Names and PP have four places each, and a place
// without a skill is expected as an empty text in both.
struct DetailsCase {
    const char* what;
    Text packet;
    const char* number;
    // In the cases below gender byte 1 reads as male and 2 as not male; a text that ends too early
    // also gives false.
    bool male;
    std::array<const char*, 4> names; // UTF-8
    std::array<const char*, 4> pp;
};

void PrintTo(const DetailsCase& c, std::ostream* os) {
    *os << c.what;
}

class StoredPetDetailsTest : public testing::TestWithParam<DetailsCase> {
protected:
    void SetUp() override { reference.LoadReferenceData(ReferenceText()); }
    ReferenceData reference;
};

TEST_P(StoredPetDetailsTest, ReadsNumberGenderAndSkills) {
    const DetailsCase& c = GetParam();
    const StoredPetDetails details = ParseStoredPetDetails(c.packet, reference);
    EXPECT_EQ(details.number, c.number);
    EXPECT_EQ(details.male, c.male);
    // Only four places are compared, though the packet has room for six skills.
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(details.skillNames[j], GbkFromUtf8(c.names[j])) << "skill " << j + 1;
        EXPECT_EQ(details.skillPp[j], c.pp[j]) << "skill " << j + 1;
    }
}

// In each skill the first two bytes select the name and the third is the PP: 00021E00 is skill 2
// with 0x1E = 30. With six skills the first four are shown in packet order and the last two are
// left out. A count of 0x0A gives no skills at all, although two are in the packet. Species 40 is
// padded to "040", as in the list.
INSTANTIATE_TEST_SUITE_P(Details, StoredPetDetailsTest,
                         testing::Values(DetailsCase{"two skills leave two places empty",
                                                     DetailsPacket(2, 1, 2, "00021E0000011400"),
                                                     "002",
                                                     true,
                                                     {"猫之手", "能力变强", "", ""},
                                                     {"30", "20", "", ""}},
                                         DetailsCase{"six skills fill the four places",
                                                     DetailsPacket(999, 2, 6,
                                                                   "01F10A0000011E0000021E000022"
                                                                   "0A00012E190004A10500"),
                                                     "999",
                                                     false,
                                                     {"生命火焰", "能力变强", "猫之手", "舍身爆破"},
                                                     {"10", "30", "30", "10"}},
                                         DetailsCase{"a 4-digit species unchanged, no skills",
                                                     DetailsPacket(1719, 1, 0, ""),
                                                     "1719",
                                                     true,
                                                     {"", "", "", ""},
                                                     {"", "", "", ""}},
                                         DetailsCase{"a count digit above 9 reads as no skills",
                                                     DetailsPacket(40, 1, 0x0A, "00021E0000011400"),
                                                     "040",
                                                     true,
                                                     {"", "", "", ""},
                                                     {"", "", "", ""}},
                                         DetailsCase{"a text that ends before the species",
                                                     Text("95270000000B00120001E24000000000"),
                                                     "",
                                                     false,
                                                     {"", "", "", ""},
                                                     {"", "", "", ""}}));

} // namespace
