/*
 * Keeps the slots, the choice and the view flag under one mutex for the window thread and the
 * worker. Each setter changes them in an inner scope and emits after the lock is released:
 * std::mutex is not recursive, so a directly connected slot that reads the model back would
 * otherwise deadlock. Rejected or unchanged values return without a signal, except that
 * SetViewOpen always resets and emits.
 */
#include "wild_battle_model.h"

namespace xy {
namespace {

// Index -1, the choice of a closed view, gives an empty text instead of an out-of-range access.
QString TextAt(const QStringList& texts, int index) {
    return index >= 0 && index < texts.size() ? texts.at(index) : QString();
}

} // namespace

WildBattleModel::WildBattleModel(QObject* parent)
    : QObject(parent), m_monsters(kMonsterSlots), m_skills(kSkillSlots) {}

void WildBattleModel::SetViewOpen(bool open) {
    {
        std::lock_guard lock(m_mutex);
        m_viewOpen = open;
        m_monsters = QStringList(kMonsterSlots);
        m_skills = QStringList(kSkillSlots);
        // With five slots the blank last one is index 4.
        m_monster = open ? kMonsterSlots - 1 : -1;
        m_skill = open ? kSkillSlots - 1 : -1;
    }
    Q_EMIT slotsChanged();
    Q_EMIT choiceChanged();
}

void WildBattleModel::SetMonsterSlot(int index, const QString& text) {
    if (index < 0 || index >= kMonsterSlots)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_monsters[index] == text)
            return;
        m_monsters[index] = text;
    }
    Q_EMIT slotsChanged();
}

void WildBattleModel::SetSkillSlot(int index, const QString& text) {
    if (index < 0 || index >= kSkillSlots)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_skills[index] == text)
            return;
        m_skills[index] = text;
    }
    Q_EMIT slotsChanged();
}

void WildBattleModel::ChooseMonster(int index) {
    if (index < 0 || index >= kMonsterSlots)
        return;
    {
        std::lock_guard lock(m_mutex);
        // While the view is closed the choice has to stay -1.
        if (!m_viewOpen || m_monster == index)
            return;
        m_monster = index;
    }
    Q_EMIT choiceChanged();
}

void WildBattleModel::ChooseSkill(int index) {
    if (index < 0 || index >= kSkillSlots)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_viewOpen || m_skill == index)
            return;
        m_skill = index;
    }
    Q_EMIT choiceChanged();
}

bool WildBattleModel::ViewOpen() const {
    std::lock_guard lock(m_mutex);
    return m_viewOpen;
}

QStringList WildBattleModel::MonsterSlots() const {
    std::lock_guard lock(m_mutex);
    return m_monsters;
}

QStringList WildBattleModel::SkillSlots() const {
    std::lock_guard lock(m_mutex);
    return m_skills;
}

WildBattleChoice WildBattleModel::Choice() const {
    std::lock_guard lock(m_mutex);
    // One lock covers both lists, so each index matches its text.
    return {m_monster, TextAt(m_monsters, m_monster), m_skill, TextAt(m_skills, m_skill)};
}

} // namespace xy
