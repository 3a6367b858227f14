#pragma once

// The pet bag window "宠物背包": six bag slots with picture, nickname and level,
// the detail view of the selected pet with its four skills, the buttons 首选, 入库 and 替换技能,
// and, beyond the normal width of 700, the replacement list 超级列表框1 with its button.
// It never closes at the player's request: a close request hides it. Its position
// lives in 5.ini and 6.ini.

#include "client_window.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;

namespace xy::ui {

class ListView;
class PictureBox;

// One bag slot under its picture.
struct PetSlotView {
    QString nickname;
    QString level; // level "|" stat pair
};

// The detail view of the selected pet.
struct PetDetailsView {
    QString name;
    QString number;
    QString level;
    QString gender;
    QString experience; // experience to go "\\" level experience
    std::array<QString, 4> skillNames;
    std::array<QString, 4> skillPp;
    QByteArray picture; // PNG bytes
    bool canMakeFirst = false;
};

// A skill the selected pet may learn in place of one of its own.
struct SkillCandidateView {
    QString name;
    QString code;
};

class PetBagWindow : public ClientWindow {
    Q_OBJECT
public:
    static constexpr int kNormalWidth = 700;
    static constexpr int kWideWidth = 830;

    explicit PetBagWindow(PositionStore* positions, QWidget* parent = nullptr);

    // The saved position, then the width 700, which hides the replacement list.
    void RestorePosition() override;

    // The six slots' nicknames and levels, and the experience line of the first pet.
    void ShowBag(const std::array<PetSlotView, 6>& slots, const QString& experience);
    // The six slots' pictures (PNG bytes; empty shows none).
    void ShowSlotPictures(const std::array<QByteArray, 6>& pictures);
    // The detail view's large picture alone.
    void ShowLargePicture(const QByteArray& picture);
    void ShowDetails(const PetDetailsView& details);
    // The selected slot is framed, the others have a single line.
    void ShowSelectedSlot(int slot);
    void ShowCandidates(const std::vector<SkillCandidateView>& candidates);
    // The button 替换技能: widens the window to show the replacement list, or narrows it again.
    void ToggleCandidateList();

    // The skill 1 … 4 whose radio box is checked, or 0.
    int ChosenSkill() const;
    // The replacement list's selected row, or -1.
    int ChosenCandidate() const;

    PictureBox* LargePicture() const { return m_large; } // 图片框
    PictureBox* SlotPicture(int slot) const;             // slot 1 … 6: 图片框2 … 图片框7
    QLabel* SlotNickname(int slot) const;                // 宠物昵称_1 … 宠物昵称_6
    QLabel* SlotLevel(int slot) const;                   // 宠物等级_1 … 宠物等级_6
    QLabel* PetNameLabel() const { return m_petName; }   // 宠物_宠物名称
    QLabel* NumberLabel() const { return m_number; }     // 宠物_序号
    QLabel* LevelLabel() const { return m_level; }       // 宠物_等级
    QLabel* GenderLabel() const { return m_gender; }     // 宠物_性别
    QLabel* ExperienceLabel() const { return m_experience; } // 宠物_经验
    QLabel* SkillName(int skill) const;                      // skill 1 … 4: 宠物_技能_名称n
    QLabel* SkillPp(int skill) const;                        // 宠物_技能_PPn
    QRadioButton* SkillChoice(int skill) const;              // 单选框1 … 单选框4
    QPushButton* FirstButton() const { return m_first; }     // 按钮5 "首选"
    QPushButton* StoreButton() const { return m_store; }     // 按钮6 "入库"
    QPushButton* ReplaceSkillButton() const { return m_replaceSkill; } // 按钮1 "替换技能"
    QPushButton* ReplaceButton() const { return m_replace; }           // 按钮2 "替  换"
    ListView* CandidateList() const { return m_candidates; }           // 超级列表框1

Q_SIGNALS:
    // A press on the picture of slot 1 … 6.
    void slotPressed(int slot);
    void makeFirstClicked();
    void storeClicked();
    void replaceSkillClicked();
    // 替  换 with what the player has marked: the skill 1 … 4 (0: none) and the replacement
    // list's row (-1: none).
    void replaceClicked(int skill, int candidateRow);

protected:
    // Hide the window and refuse the close: the dispatcher needs the window.
    bool CloseRequested() override;

private:
    PictureBox* m_large = nullptr;
    PictureBox* m_slots[6] = {};
    QLabel* m_nicknames[6] = {};
    QLabel* m_levels[6] = {};
    QLabel* m_petName = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_level = nullptr;
    QLabel* m_gender = nullptr;
    QLabel* m_experience = nullptr;
    QLabel* m_skillNames[4] = {};
    QLabel* m_skillPps[4] = {};
    QRadioButton* m_choices[4] = {};
    QPushButton* m_first = nullptr;
    QPushButton* m_store = nullptr;
    QPushButton* m_replaceSkill = nullptr;
    QPushButton* m_replace = nullptr;
    ListView* m_candidates = nullptr;
};

} // namespace xy::ui
