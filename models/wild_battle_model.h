#pragma once

// The wild battle feature ("刷野"): the monster slots of the scene and the first pet's skill
// slots as the window shows them, the player's choice in each, and the loop's phase. The window
// thread writes it and the window shows it; the loop's worker reads the choice as a copy.
//
//   WildBattleModel wild;
//   wild.SetViewOpen(true);                  // the window exists: empty slots, last one chosen
//   wild.SetMonsterSlot(0, u"013|火苗龙"_s);
//   wild.ChooseMonster(0);
//   WildBattleChoice choice = wild.Choice(); // any thread

#include "models/loop_state.h"

#include <QObject>
#include <QStringList>

#include <mutex>

namespace xy {

// The current item of each list; -1 and empty while no window shows the lists.
struct WildBattleChoice {
    int monsterIndex = -1;
    QString monsterText;
    int skillIndex = -1;
    QString skillText;
};

class WildBattleModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMonsterSlots = 5;
    static constexpr int kSkillSlots = 5;

    explicit WildBattleModel(QObject* parent = nullptr);

    // Window thread. Opening the view starts it afresh (empty slots, the blank last slot
    // chosen); closing it leaves no choice. Emits slotsChanged() and choiceChanged().
    void SetViewOpen(bool open);
    // Window thread; an index outside the slots is ignored.
    void SetMonsterSlot(int index, const QString& text);
    void SetSkillSlot(int index, const QString& text);
    void ChooseMonster(int index);
    void ChooseSkill(int index);

    // Any thread: copies taken under the lock.
    bool ViewOpen() const;
    QStringList MonsterSlots() const;
    QStringList SkillSlots() const;
    WildBattleChoice Choice() const;

    LoopState& Loop() { return m_loop; }
    const LoopState& Loop() const { return m_loop; }

Q_SIGNALS:
    void slotsChanged();
    void choiceChanged();

private:
    mutable std::mutex m_mutex; // guards the members below
    bool m_viewOpen = false;
    QStringList m_monsters;
    QStringList m_skills;
    int m_monster = -1;
    int m_skill = -1;
    LoopState m_loop;
};

} // namespace xy
