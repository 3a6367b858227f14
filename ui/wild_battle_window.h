#pragma once

// The wild battle window "刷野": the monsters of the scene, the first pet's skills and
// the start button. It shows what its controller hands it and reports the player's choices and
// clicks. While the loop runs (按钮1 reads "停    止") a close request hides the window instead
// of closing it. Its position lives in 11.ini and 12.ini.

#include "client_window.h"

#include <QStringList>

class QGroupBox;
class QPushButton;

namespace xy::ui {

class ItemList;

class WildBattleWindow : public ClientWindow {
    Q_OBJECT
public:
    explicit WildBattleWindow(PositionStore* positions, QWidget* parent = nullptr);

    QGroupBox* MonsterBox() const { return m_monsterBox; } // 分组框_1
    ItemList* MonsterList() const { return m_monsters; }   // 组件_列表_野怪
    QGroupBox* SkillBox() const { return m_skillBox; }     // 分组框_2
    ItemList* SkillList() const { return m_skills; }       // 组件_列表_技能
    QPushButton* StartButton() const { return m_start; }   // 按钮1

    void ShowSlots(const QStringList& monsters, const QStringList& skills);
    void ShowChoice(int monster, int skill);
    // Running: the stop caption, and a close request hides the window; else the start caption.
    void SetRunning(bool running);
    // While a loop plays, the choices cannot change.
    void SetChoiceLocked(bool locked);

Q_SIGNALS:
    void monsterChosen(int index);
    void skillChosen(int index);
    // The button 按钮1: start or stop.
    void startClicked();

protected:
    bool CloseRequested() override;

private:
    QGroupBox* m_monsterBox = nullptr;
    ItemList* m_monsters = nullptr;
    QGroupBox* m_skillBox = nullptr;
    ItemList* m_skills = nullptr;
    QPushButton* m_start = nullptr;
    bool m_running = false;
};

} // namespace xy::ui
