// The wild battle model: what a newly opened window starts from, the slots and choices its
// views follow, and the worker's copy of the choice while the window thread changes it.

#include "models/wild_battle_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

TEST(WildBattleModel, AnOpenedViewStartsEmptyWithTheBlankSlotsChosen) {
    WildBattleModel model;
    EXPECT_EQ(model.Choice().monsterIndex, -1) << "no window, no choice";
    EXPECT_FALSE(model.ViewOpen());
    model.SetMonsterSlot(0, u"013|火苗龙"_s);
    model.SetViewOpen(true);
    EXPECT_TRUE(model.ViewOpen());
    EXPECT_EQ(model.MonsterSlots(), QStringList(5));
    EXPECT_EQ(model.SkillSlots(), QStringList(5));
    const WildBattleChoice choice = model.Choice();
    EXPECT_EQ(choice.monsterIndex, 4);
    EXPECT_EQ(choice.skillIndex, 4);
    EXPECT_TRUE(choice.monsterText.isEmpty());
    EXPECT_TRUE(choice.skillText.isEmpty());

    model.SetViewOpen(false);
    EXPECT_FALSE(model.ViewOpen());
    EXPECT_EQ(model.Choice().monsterIndex, -1);
    EXPECT_EQ(model.Choice().skillIndex, -1);
    model.ChooseMonster(0);
    EXPECT_EQ(model.Choice().monsterIndex, -1) << "nothing to choose from without a window";
}

TEST(WildBattleModel, TheChoiceCarriesTheTextOfItsSlotAsItIsNow) {
    WildBattleModel model;
    model.SetViewOpen(true);
    QSignalSpy slots(&model, &WildBattleModel::slotsChanged);
    QSignalSpy choice(&model, &WildBattleModel::choiceChanged);
    model.SetMonsterSlot(1, u"240|小火猴"_s);
    model.SetSkillSlot(2, u"火焰喷发"_s);
    model.SetSkillSlot(2, u"火焰喷发"_s); // the same text: no news
    for (int outside : {-1, 5})
        model.SetMonsterSlot(outside, u"x"_s);
    EXPECT_EQ(slots.count(), 2);
    model.ChooseMonster(1);
    model.ChooseSkill(2);
    model.ChooseSkill(2);
    model.ChooseSkill(9);
    EXPECT_EQ(choice.count(), 2);
    WildBattleChoice chosen = model.Choice();
    EXPECT_EQ(chosen.monsterIndex, 1);
    EXPECT_EQ(chosen.monsterText, u"240|小火猴"_s);
    EXPECT_EQ(chosen.skillIndex, 2);
    EXPECT_EQ(chosen.skillText, u"火焰喷发"_s);
    // A scene change empties the chosen slot: the next run reads the empty text.
    model.SetMonsterSlot(1, QString());
    EXPECT_TRUE(model.Choice().monsterText.isEmpty());
}

// The window thread keeps changing the choice and rewriting the slots while a worker copies the
// choice: every copy pairs an index with a text that slot really had.
TEST(WildBattleModel, TheWorkersCopyIsConsistentWhileTheWindowThreadChangesIt) {
    WildBattleModel model;
    model.SetViewOpen(true);
    auto text = [](char prefix, int slot) { return QString(u"%1%2"_s).arg(prefix).arg(slot); };
    for (int slot = 0; slot < 4; ++slot)
        model.SetMonsterSlot(slot, text('a', slot));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<int> copies{0};
    std::thread worker([&] {
        while (!done.load()) {
            const WildBattleChoice choice = model.Choice();
            const bool blank = choice.monsterIndex == 4 && choice.monsterText.isEmpty();
            if (!blank && choice.monsterText != text('a', choice.monsterIndex) &&
                choice.monsterText != text('b', choice.monsterIndex))
                ++bad;
            ++copies;
        }
    });
    for (int round = 0; round < 2000; ++round) {
        const int slot = round % 4;
        model.SetMonsterSlot(slot, text(round % 2 == 0 ? 'b' : 'a', slot));
        model.ChooseMonster(slot);
    }
    while (copies.load() < 100)
        std::this_thread::yield();
    done = true;
    worker.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(WildBattleModel, ThePhaseTellsItsViews) {
    WildBattleModel model;
    QSignalSpy changed(&model.Loop(), &LoopState::changed);
    EXPECT_TRUE(model.Loop().IsIdle());
    model.Loop().Set(LoopState::Phase::Running);
    model.Loop().Set(LoopState::Phase::Running);
    model.Loop().Set(LoopState::Phase::Stopping);
    EXPECT_FALSE(model.Loop().IsIdle());
    EXPECT_FALSE(model.Loop().IsRunning());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<LoopState::Phase>(), LoopState::Phase::Stopping);
}

} // namespace
