/*
 * Offers a list of monsters and a list of skills with one button to start or stop, and forwards
 * choices and clicks as signals. A click changes nothing here by itself: the caption and the close
 * behaviour follow SetRunning, and the lists are locked separately by SetChoiceLocked.
 */
#include "wild_battle_window.h"

#include "captions.h"
#include "components.h"
#include "controls/item_list.h"

#include <QGroupBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace xy::ui {

WildBattleWindow::WildBattleWindow(PositionStore* positions, QWidget* parent)
    : ClientWindow(positions, {11, 12}, QSize(278, 216), parent) {
    setObjectName(u"WildBattleWindow"_s);
    setWindowTitle(u"刷野"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    m_monsterBox = AddGroupBox(this, u"分组框_1"_s, QRect(0, 8, 136, 147), u"选择战斗野怪"_s);
    // The position is relative to the group box, which is also the list's parent, so disabling the
    // box disables the list.
    m_monsters = Place(new ItemList(5, m_monsterBox), u"组件_列表_野怪"_s, QRect(6, 22, 123, 119));
    m_skillBox = AddGroupBox(this, u"分组框_2"_s, QRect(136, 8, 136, 147), u"选择战斗宠物技能"_s);
    m_skills = Place(new ItemList(5, m_skillBox), u"组件_列表_技能"_s, QRect(6, 22, 123, 119));
    m_start = AddButton(this, u"按钮1"_s, QRect(88, 161, 96, 24), captions::Start4());
    connect(m_monsters, &ItemList::currentSlotChanged, this, &WildBattleWindow::monsterChosen);
    connect(m_skills, &ItemList::currentSlotChanged, this, &WildBattleWindow::skillChosen);
    connect(m_start, &QPushButton::clicked, this, &WildBattleWindow::startClicked);
}

void WildBattleWindow::ShowSlots(const QStringList& monsters, const QStringList& skills) {
    m_monsters->ShowSlotTexts(monsters);
    m_skills->ShowSlotTexts(skills);
}

void WildBattleWindow::ShowChoice(int monster, int skill) {
    m_monsters->SetCurrentSlot(monster);
    m_skills->SetCurrentSlot(skill);
}

void WildBattleWindow::SetRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    // The caption follows m_running, which CloseRequested also reads, so both change together.
    m_start->setText(running ? captions::Stop4() : captions::Start4());
}

void WildBattleWindow::SetChoiceLocked(bool locked) {
    // The start button lies outside both boxes and stays usable, so a running loop can still be
    // stopped.
    m_monsterBox->setEnabled(!locked);
    m_skillBox->setEnabled(!locked);
}

bool WildBattleWindow::CloseRequested() {
    if (m_running) {
        hide();
        // Refusing the close matters because WA_DeleteOnClose would destroy the window; hidden, it
        // keeps its lists and state.
        return false;
    }
    return true;
}

} // namespace xy::ui
