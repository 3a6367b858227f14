// The choice of a list's slot by what someone typed (--monster, --skill, a plan's task).

#include "play/slot_choice.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

TEST(SlotChoice, ChoosesASlotByPositionOrName) {
    // Slots count from 0 but a typed number from 1: 2 gives slot 1, and 1 finds the blank slot 0,
    // so -1. Nothing typed takes the first filled slot, here 1. A name may be whole or only the
    // part after the bar, and a trailing space is ignored.
    const QStringList slots = {u""_s, u"013|火苗龙"_s, u"240|小火猴"_s, u""_s};
    struct Case {
        QString which;
        int slot;
    };
    const Case cases[] = {
        {u""_s, 1},        {u"2"_s, 1},     {u"3"_s, 2},          {u"1"_s, -1}, // empty slot
        {u"5"_s, -1},      {u"0"_s, -1},    {u"013|火苗龙"_s, 1}, {u"小火猴"_s, 2},
        {u"小火猴 "_s, 2}, {u"水灵"_s, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play::ChooseSlot(slots, c.which), c.slot) << c.which.toStdString();
    EXPECT_EQ(play::ChooseSlot({u""_s, u""_s}, {}), -1);
}

TEST(SlotChoice, TheBlankLastSlotIsNoChoice) {
    // Only the closing blank goes; the others keep their order.
    EXPECT_EQ(play::ChoosableSlots({u"a"_s, u"b"_s, u""_s}), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(play::ChoosableSlots({}), QStringList{});
    EXPECT_FALSE(play::HasItems({u""_s, u""_s}));
    EXPECT_TRUE(play::HasItems({u""_s, u"b"_s}));
}

} // namespace
