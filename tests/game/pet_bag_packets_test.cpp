// The pet bag list and the skill candidates read from real packet texts, and the requests of the
// pet actions as they go on the wire.

#include "game/pet_action_packets.h"
#include "game/pet_bag_packets.h"
#include "game/skill_candidate_packets.h"
#include "net/packet_codec.h"
#include "util/gbk.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace xy;

namespace {

// Takes four bytes in an entry: two for the code, one for pp and one left at zero.
struct Skill {
    unsigned code;
    unsigned pp;
};

// The values a test wants in one bag entry, as plain numbers; Entry turns them into hex digits at
// fixed byte offsets.
struct PetEntry {
    unsigned species = 0;
    unsigned level = 0;
    unsigned experience = 0;
    unsigned gender = 0;
    unsigned statA = 0; // entry offset 56
    unsigned statB = 0; // entry offset 44
    std::vector<Skill> skills;
    int skillCount = -1; // the count byte, when it should differ from skills.size()
};

// Offsets and widths are in bytes, two characters each: species 240 at byte 23 becomes "00F0" at
// characters 46 to 49. The value must fit its width, since %0*X pads but doesn't cut, and a longer
// number would push every later field along. Four bytes are the most that digits can hold with its
// closing NUL.
void Put(Text& hex, std::size_t byteOffset, unsigned value, int bytes) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%0*X", bytes * 2, value);
    hex.replace(byteOffset * 2, static_cast<std::size_t>(bytes) * 2, digits);
}

// One bag entry as packet text: 84 bytes, 4 more for each skill after the first.
Text Entry(const PetEntry& pet) {
    const int k = pet.skillCount >= 0 ? pet.skillCount : static_cast<int>(pet.skills.size());
    // Counts 0 and 1 both give 84 bytes, 4 gives 96 and 6 gives 104. The tests on where the next
    // pet starts rest on this.
    const int bytes = 84 + 4 * std::max(k - 1, 0);
    Text hex(static_cast<std::size_t>(bytes) * 2, '0');
    Put(hex, 23, pet.species, 2);
    Put(hex, 25, pet.level, 1);
    Put(hex, 26, pet.experience, 4);
    Put(hex, 31, pet.gender, 1);
    Put(hex, 44, pet.statB, 2);
    Put(hex, 56, pet.statA, 2);
    Put(hex, 71, static_cast<unsigned>(k), 1);
    for (std::size_t j = 0; j < pet.skills.size(); ++j) {
        // Applies only when the count byte is set well below the number of skills. With a count of
        // 1 the entry ends at byte 84, just where the fourth skill begins, so four more bytes are
        // added for it.
        if (72 + 4 * j + 4 > static_cast<std::size_t>(bytes))
            hex.append(8, '0');
        Put(hex, 72 + 4 * j, pet.skills[j].code, 2);
        Put(hex, 74 + 4 * j, pet.skills[j].pp, 1);
    }
    return hex;
}

// A 0x000B0069 text with the count digit as given and the entries after it; 16 zero bytes follow,
// as the server's own lists leave room for the last skill field.
Text BagList(const Text& countByte, const std::vector<PetEntry>& pets) {
    // The count byte is written as given, whatever the number of pets, so a test can announce more
    // or fewer than follow. It ends at character 58: 40 characters of header, 16 zeros and its own
    // two. The first entry starts there.
    Text payload = ConcatTexts("0000000000000000", countByte);
    for (const PetEntry& pet : pets)
        payload += Entry(pet);
    payload += Text(32, '0');
    char length[9];
    // The length field counts payload bytes, not characters: one pet with four skills makes 9 + 96
    // + 16 = 121, written "00000079".
    std::snprintf(length, sizeof length, "%08X", static_cast<unsigned>(payload.size() / 2));
    return ConcatTexts("95270000000B0069", "0001E240", "00000000", length, payload);
}

// Level 32 asks for 18241 in the built-in table, so 18000 leaves 241 to go. Four skills fill every
// skill slot of a record and make a 96-byte entry.
PetEntry FirstPet() {
    return {.species = 1,
            .level = 32,
            .experience = 18000,
            .gender = 1,
            .statA = 126,
            .statB = 88,
            .skills = {{0x0002, 30}, {0x0001, 25}, {0x012E, 15}, {0x0022, 10}}};
}

// One skill gives the shortest entry, 84 bytes. Species, level and skill differ from the first
// pet's, so reading at a wrong offset shows.
PetEntry SecondPet() {
    return {.species = 240,
            .level = 18,
            .experience = 1200,
            .gender = 2,
            .statA = 98,
            .statB = 71,
            .skills = {{0x012E, 25}}};
}

// Gives each test a ReferenceData of its own filled from the built-in texts, as names and
// experience figures come from there and not from the packet.
class PetBagList : public testing::Test {
protected:
    void SetUp() override {
        reference.LoadReferenceData(ReferenceText());
        reference.SetExperienceTable(ExperienceTable());
    }
    ReferenceData reference;
};

TEST_F(PetBagList, ReadsEveryFieldOfTheFirstPet) {
    const PetBag bag = ParsePetBagList(BagList("01", {FirstPet()}), reference);
    // A bag has six records however few pets it holds. ASSERT stops the test here, before the
    // indexing below could run past a shorter list.
    ASSERT_EQ(bag.pets.size(), 6u);
    EXPECT_EQ(bag.count, 1);
    const PetRecord& pet = bag.pets[0];
    EXPECT_EQ(pet.number, "001");
    EXPECT_EQ(pet.name, GBK("喵喵"));
    EXPECT_EQ(pet.level, "32");
    EXPECT_EQ(pet.experienceToGo, "241");
    EXPECT_EQ(pet.levelExperience, "18241");
    EXPECT_EQ(pet.statPair, "126\\88");
    EXPECT_EQ(pet.gender, GBK("雄♂"));
    EXPECT_EQ(pet.skillCodes, (std::array<Text, 4>{"0002", "0001", "012E", "0022"}));
    EXPECT_EQ(pet.skillPp, (std::array<Text, 4>{"30", "25", "15", "10"}));
    EXPECT_EQ(pet.skillNames, (std::array<Text, 4>{GBK("猫之手"), GBK("能力变强"), GBK("火焰喷发"),
                                                   GBK("舍身爆破")}));
    for (int slot = 2; slot <= 6; ++slot)
        EXPECT_TRUE(bag.pets[static_cast<std::size_t>(slot - 1)].number.empty()) << slot;
}

// Where the second pet is found depends on the first pet's skill count.
TEST_F(PetBagList, SkillCountsPlaceTheNextEntry) {
    struct Case {
        const char* what;
        int firstSkills;
    };
    for (const Case& c :
         {Case{"k = 4", 4}, Case{"k = 1", 1}, Case{"k = 0 reads as 1", 0}, Case{"k = 2", 2}}) {
        // Cutting the skills moves the second pet: it starts at character 250 after four skills,
        // at 234 after two and at 226 after one or none. A wrong length for the first entry would
        // garble its number, name and level.
        PetEntry first = FirstPet();
        first.skills.resize(static_cast<std::size_t>(c.firstSkills));
        const Text text = BagList("02", {first, SecondPet()});
        const PetBag bag = ParsePetBagList(text, reference);
        ASSERT_EQ(bag.pets.size(), 6u) << c.what;
        EXPECT_EQ(bag.pets[1].number, "240") << c.what;
        EXPECT_EQ(bag.pets[1].name, GBK("小火猴")) << c.what;
        EXPECT_EQ(bag.pets[1].level, "18") << c.what;
        EXPECT_EQ(bag.pets[1].skillNames[0], GBK("火焰喷发")) << c.what;
        EXPECT_EQ(bag.pets[0].skillCodes[0], c.firstSkills > 0 ? "0002" : "") << c.what;
    }
    // Pet 2's entry lies 24 characters further with four skills than with one.
    PetEntry one = FirstPet();
    one.skills.resize(1);
    // Three skills of four bytes, two characters a byte: 3 * 4 * 2 = 24.
    EXPECT_EQ(Entry(FirstPet()).size() - Entry(one).size(), 24u);
}

TEST_F(PetBagList, ASecondPetWithoutSkillsIsReadLikeOneWithOne) {
    PetEntry second = SecondPet();
    // With no skills the entry still takes 84 bytes, so the third pet starts at 58 + 192 + 168 =
    // 418. Its own species, 238, shows that it was found there.
    second.skills.clear();
    PetEntry third = FirstPet();
    third.species = 238;
    const PetBag bag = ParsePetBagList(BagList("03", {FirstPet(), second, third}), reference);
    EXPECT_EQ(bag.pets[1].number, "240");
    EXPECT_EQ(bag.pets[1].skillCodes, (std::array<Text, 4>{}));
    EXPECT_EQ(bag.pets[2].number, "238");
    EXPECT_EQ(bag.pets[2].name, GBK("格斗小六"));
}

TEST_F(PetBagList, MoreThanFourSkillsKeepsFourAndSkipsTheRest) {
    // Six skills make an entry of 104 bytes. The record keeps only four, yet the way to the next
    // pet must count all six, or the second pet would be read from inside the first.
    PetEntry crowded = FirstPet();
    crowded.skills.push_back({0x01F1, 7});
    crowded.skills.push_back({0x04A1, 8});
    const PetBag bag = ParsePetBagList(BagList("02", {crowded, SecondPet()}), reference);
    EXPECT_EQ(bag.pets[0].skillCodes[3], "0022");
    EXPECT_EQ(bag.pets[1].number, "240");
}

TEST_F(PetBagList, ExperienceAndGender) {
    // What is left is the level's need minus the experience, and may be negative: 13 - 20 = -7 at
    // level 1. Without a row for the level both texts read 满级. An odd 1 as the gender's low digit
    // is 雄♂, while 0 and 2 are 雌♀.
    struct Case {
        unsigned level;
        unsigned experience;
        unsigned gender;
        const char* toGo;
        const char* levelExperience;
        const char* genderText;
    };
    const Case cases[] = {
        {32, 18000, 1, "241", "18241", "雄♂"},
        {100, 0, 0, "满级", "满级", "雌♀"},
        {1, 20, 2, "-7", "13", "雌♀"},       // more experience than the level asks for
        {0, 5, 0x11, "满级", "满级", "雄♂"}, // a level without a row; the gender's low digit
    };
    for (const Case& c : cases) {
        PetEntry pet = FirstPet();
        pet.level = c.level;
        pet.experience = c.experience;
        pet.gender = c.gender;
        // The record is copied out of the temporary bag, and at(0) throws if the list is empty
        // instead of reading past it.
        const PetRecord record = ParsePetBagList(BagList("01", {pet}), reference).pets.at(0);
        EXPECT_EQ(record.experienceToGo, GbkFromUtf8(c.toGo)) << c.level;
        EXPECT_EQ(record.levelExperience, GbkFromUtf8(c.levelExperience)) << c.level;
        EXPECT_EQ(record.gender, GbkFromUtf8(c.genderText)) << c.gender;
    }
}

TEST(PetExperience, FiguresOfAPlayersTableStopAtThirtyTwoBits) {
    struct Case {
        const char* table;
        const char* toGo;
    };
    // The need is held between the lowest signed and the highest unsigned 32-bit value before
    // 18000 is taken off: -2147483648 - 18000 = -2147501648 and 4294967295 - 18000 = 4294949295. A
    // figure that doesn't fit 64 bits counts as 0, leaving -18000.
    const Case cases[] = {
        {"-32,-9223372036854775808=", "-2147501648"}, // the lowest 64-bit figure
        {"-32,9223372036854775807=", "4294949295"},
        {"-32,99999999999999999999=", "-18000"}, // beyond 64 bits: no figure
    };
    for (const Case& c : cases) {
        ReferenceData data;
        data.SetExperienceTable(c.table);
        PetRecord record;
        // The level goes in first: the second call passes only the experience, so the row to
        // subtract from has to come from the level already in the record.
        SetPetField(record, PetField::Level, "32", data);
        SetPetField(record, PetField::Experience, "18000", data);
        EXPECT_EQ(record.experienceToGo, c.toGo) << c.table;
    }
}

TEST_F(PetBagList, CountDigit) {
    const std::vector<PetEntry> six(6, FirstPet());
    struct Case {
        const char* countByte;
        std::size_t records;
        int filled;
    };
    // Only the low digit of the count byte matters, so "13" means 3. A letter there gives six
    // empty records, whereas 7 and 9 give no records at all; code that indexes the pets has to
    // allow for the empty list.
    const Case cases[] = {
        {"00", 6, 0}, {"06", 6, 6}, {"0A", 6, 0}, {"1F", 6, 0},
        {"13", 6, 3}, {"07", 0, 0}, {"09", 0, 0},
    };
    for (const Case& c : cases) {
        const PetBag bag = ParsePetBagList(BagList(c.countByte, six), reference);
        EXPECT_EQ(bag.pets.size(), c.records) << c.countByte;
        int filled = 0;
        for (const PetRecord& pet : bag.pets)
            filled += pet.number.empty() ? 0 : 1;
        EXPECT_EQ(filled, c.filled) << c.countByte;
        EXPECT_EQ(bag.count, c.filled) << c.countByte;
    }
}

TEST_F(PetBagList, ATextCutInsideTheThirdPetLeavesItsMissingFieldsEmpty) {
    const Text whole = BagList("03", {FirstPet(), SecondPet(), FirstPet()});
    // 58 + 192 + 168 = 418. The third pet's experience covers characters 52 to 59 of its entry, so
    // a cut after 55 leaves three of its eight digits. They must read as empty, not as a smaller
    // number.
    const std::size_t thirdStart = 58 + Entry(FirstPet()).size() + Entry(SecondPet()).size();
    // Cut after the third pet's level, inside its experience.
    const Text cut = whole.substr(0, thirdStart + 55);
    const PetBag bag = ParsePetBagList(cut, reference);
    ASSERT_EQ(bag.pets.size(), 6u);
    EXPECT_EQ(bag.pets[1].skillNames[0], GBK("火焰喷发"));
    const PetRecord& third = bag.pets[2];
    EXPECT_EQ(third.number, "001");
    EXPECT_EQ(third.level, "32");
    EXPECT_EQ(third.experienceToGo, "");
    EXPECT_EQ(third.levelExperience, "");
    EXPECT_EQ(third.gender, "");
    EXPECT_EQ(third.statPair, "");
    EXPECT_EQ(third.skillCodes, (std::array<Text, 4>{}));

    // Every length of a text, from nothing to whole, reads without a fault.
    for (std::size_t length = 0; length <= whole.size(); ++length)
        (void)ParsePetBagList(whole.substr(0, length), reference);
}

TEST(SkillCandidateList, CodesAndNames) {
    ReferenceData reference;
    reference.LoadReferenceData(ReferenceText());
    // Builds a reply whose count and entries are set apart from each other, so that the two can
    // disagree. The count stands at characters 64 and 65, counted from 0, and the entries follow.
    auto reply = [](const char* count, const char* entries) {
        return ConcatTexts("95270000000B000D0001E240", "00000000", "00000014", Text(24, '0'), count,
                           entries);
    };
    // Candidate i sits at character 59 + 8·i, the first right after the count.
    const Text three = reply("03", "00010000"
                                   "04A10000"
                                   "BEEF0000");
    // The comment above counts both candidates and characters from 1: the first is at 59 + 8 = 67,
    // which is index 66. Each takes eight digits, the code being the first four. A code without a
    // row, BEEF, is kept with an empty name.
    const auto candidates = ParseSkillCandidates(three, reference);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].code, "0001");
    EXPECT_EQ(candidates[0].name, GBK("能力变强"));
    EXPECT_EQ(candidates[1].name, GBK("合金战神"));
    EXPECT_EQ(candidates[2].code, "BEEF");
    EXPECT_EQ(candidates[2].name, "");

    EXPECT_TRUE(ParseSkillCandidates(reply("00", "00010000"), reference).empty());
    // A count of FF with one entry present gives one candidate: reading stops with the text, not
    // with the count.
    EXPECT_EQ(ParseSkillCandidates(reply("FF", "00010000"), reference).size(), 1u);
    EXPECT_TRUE(ParseSkillCandidates(reply("", ""), reference).empty());
}

// The requests as the server receives them.
TEST(PetActionRequests, Bodies) {
    SessionValues session;
    // The prefix 0001E240 is the account number 123456 in hexadecimal, and it appears in each
    // request below.
    session.Replace({.loginKey = "00",
                     .accountNumber = "123456",
                     .sessionPrefix = "0001E240",
                     .awardQueryTail = {}});
    PacketSender sender(session);
    QBuffer wire;
    wire.open(QIODevice::WriteOnly);
    sender.SetConnection(&wire);
    // Returns what was written since the last call and empties the buffer. The seek is needed as
    // well, because clearing the bytes doesn't move the write position back to the start.
    auto sent = [&] {
        const Text text = BytesToHex(wire.data().toStdString());
        wire.buffer().clear();
        wire.seek(0);
        return text;
    };

    EXPECT_TRUE(SendMakeFirstPet(sender, 3));
    EXPECT_EQ(sent(), "95270000000B000C0001E24000000000000000020301");
    // Refused slots must leave nothing on the wire, which the empty sent() after them shows,
    // besides returning false.
    EXPECT_FALSE(SendMakeFirstPet(sender, 1));
    EXPECT_FALSE(SendMakeFirstPet(sender, 0));
    EXPECT_EQ(sent(), "");
    EXPECT_TRUE(SendStorePet(sender, 1));
    EXPECT_EQ(sent(), "95270000000B00140001E240000000000000000101");
    EXPECT_FALSE(SendStorePet(sender, 0));
    EXPECT_EQ(sent(), "");
    // The pet's number travels as four bytes and the slot as one: 240 is 000000F0, then 03, hence
    // a length of 5. An empty number is sent as zero.
    RequestSkillCandidates(sender, "240", 3);
    EXPECT_EQ(sent(), "95270000000B000D0001E2400000000000000005000000F003");
    RequestSkillCandidates(sender, "", 5); // an empty slot
    EXPECT_EQ(sent(), "95270000000B000D0001E24000000000000000050000000005");
    // Eight bytes: 1000 as 000003E8, then 02, 04 and the skill code, which is already hexadecimal
    // and goes out as it is.
    SendReplaceSkill(sender, "1000", 2, 4, "04A1");
    EXPECT_EQ(sent(), "95270000000B000E0001E2400000000000000008000003E80204"
                      "04A1");
}

} // namespace
