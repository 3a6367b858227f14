/*
 * Checks how a command value becomes the header and tail text of a packet and a name, and how a
 * packet text is tested for a command.
 */
#include "net/command_codes.h"

#include <gtest/gtest.h>

using namespace xy;

TEST(CommandCodes, HeaderTailAndNameComeFromTheOneList) {
    EXPECT_EQ(CommandHeader(Command::PetBagList), "95270000000B0069");
    EXPECT_EQ(CommandHeader(Command::PlayerDetails), "9527000000030015");
    EXPECT_EQ(CommandTail(Command::PetBagList), "B0069");
    EXPECT_EQ(CommandTail(Command::CarriedPacket), "10002");
    EXPECT_EQ(CommandName(0x000B0004), "BattleOver");
    // A code outside the list gives an empty name.
    EXPECT_EQ(CommandName(0x12345678), "");
}

// Counted from 1, "95270000000B0069" has B0069 at 12 to 16; a text that ends at 14 gives the
// shorter tail "B00".
TEST(CommandCodes, ACommandIsCharacters12To16) {
    EXPECT_TRUE(HasCommand("95270000000B0069", Command::PetBagList));
    EXPECT_TRUE(HasCommand("95270000FFFB0069FFFF", Command::PetBagList)); // upper digits ignored
    EXPECT_FALSE(HasCommand("95270000000B006", Command::PetBagList));     // ends at character 15
    EXPECT_FALSE(HasCommand("", Command::PetBagList));
    EXPECT_FALSE(HasCommand("95270000000b0069", Command::PetBagList)); // server text is upper-case
    EXPECT_EQ(CommandTailOf("95270000000B00"), "B00");
}
