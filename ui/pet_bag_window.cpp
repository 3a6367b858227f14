/*
 * Lays out the pet bag and turns clicks into signals; what it knows about the pets is what its
 * labels, pictures and list show. The caller hands in prepared views through the Show methods.
 * Pressing a slot just emits its number: the frame and the details change when the caller answers
 * with ShowSelectedSlot and ShowDetails. Slots and skills count from 1 in signals and accessors
 * and from 0 in the arrays. ToggleCandidateList changes the window's width to bring the list of
 * replacement skills in or out of view.
 */
#include "pet_bag_window.h"

#include "components.h"
#include "controls/list_view.h"
#include "controls/picture_box.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace xy::ui {

PetBagWindow::PetBagWindow(PositionStore* positions, QWidget* parent)
    : ClientWindow(positions, {5, 6}, QSize(836, 346), parent) {
    setObjectName(u"PetBagWindow"_s);
    setWindowTitle(u"宠物背包"_s);

    // Rectangles count from the parent's corner, so with the frame at x = -24 the large picture at
    // 32 starts at 8 in the window.
    auto* frame = AddGroupBox(this, u"分组框21"_s, QRect(-24, -8, 720, 328));
    m_large = Place(new PictureBox(frame), u"图片框"_s, QRect(32, 16, 160, 160));

    // A table, because the steps are uneven: 121 from the first slot to the second, then 117 each.
    static constexpr int kSlotLefts[6] = {31, 152, 269, 386, 503, 620};
    for (int i = 0; i < 6; ++i) {
        const int left = kSlotLefts[i];
        // The large picture holds the name without a number, so the slots are numbered 2 to 7
        // here, while their labels are numbered 1 to 6.
        auto* picture =
            Place(new PictureBox(frame), u"图片框%1"_s.arg(i + 2), QRect(left, 200, 88, 88));
        picture->setCursor(Qt::PointingHandCursor);
        // The first slot starts selected.
        picture->SetBorder(i == 0 ? PictureBox::Border::Framed : PictureBox::Border::SingleLine);
        m_slots[i] = picture;
        // The slot number is captured by value, because i has moved on by the time of a click.
        connect(picture, &PictureBox::leftButtonPressed, this,
                [this, slot = i + 1] { Q_EMIT slotPressed(slot); });
        m_nicknames[i] = AddLabel(frame, u"宠物昵称_%1"_s.arg(i + 1), QRect(left, 287, 88, 16));
        m_levels[i] = AddLabel(frame, u"宠物等级_%1"_s.arg(i + 1), QRect(left, 302, 88, 16));
        m_nicknames[i]->setAlignment(Qt::AlignCenter);
        m_levels[i]->setAlignment(Qt::AlignCenter);
    }

    auto* petBox = AddGroupBox(frame, u"分组框28"_s, QRect(208, 28, 186, 40), u"宠物"_s);
    m_petName = AddLabel(petBox, u"宠物_宠物名称"_s, QRect(7, 19, 162, 16));
    auto* numberBox = AddGroupBox(frame, u"分组框31"_s, QRect(208, 72, 56, 40), u"序号"_s);
    m_number = AddLabel(numberBox, u"宠物_序号"_s, QRect(7, 22, 40, 16));
    auto* levelBox = AddGroupBox(frame, u"分组框30"_s, QRect(271, 72, 65, 40), u"等级"_s);
    m_level = AddLabel(levelBox, u"宠物_等级"_s, QRect(7, 22, 50, 16));
    auto* genderBox = AddGroupBox(frame, u"分组框27"_s, QRect(340, 72, 54, 40), u"性别"_s);
    m_gender = AddLabel(genderBox, u"宠物_性别"_s, QRect(7, 22, 40, 16));
    auto* expBox = AddGroupBox(frame, u"分组框29"_s, QRect(208, 116, 186, 60), u"经验"_s);
    m_experience = AddLabel(expBox, u"宠物_经验"_s, QRect(12, 28, 152, 16));

    auto* skills = AddGroupBox(frame, u"分组框26"_s, QRect(408, 28, 304, 148), u"宠物技能"_s);
    // The box names count down while the skills count up, row by row: skill 1 is top left in box
    // 25, skill 2 top right in box 24, skill 4 bottom right in box 22.
    static constexpr int kSkillBoxes[4] = {25, 24, 23, 22};
    static constexpr QPoint kSkillPositions[4] = {{10, 22}, {160, 22}, {10, 80}, {160, 80}};
    for (int i = 0; i < 4; ++i) {
        auto* box = AddGroupBox(skills, u"分组框%1"_s.arg(kSkillBoxes[i]),
                                QRect(kSkillPositions[i], QSize(132, 50)));
        m_skillNames[i] = AddLabel(box, u"宠物_技能_名称%1"_s.arg(i + 1), QRect(4, 12, 120, 16));
        m_skillPps[i] = AddLabel(box, u"宠物_技能_PP%1"_s.arg(i + 1), QRect(4, 29, 120, 16));
    }
    // The radio boxes lie over the skill boxes: created after them, they are drawn on top.
    static constexpr QPoint kChoicePositions[4] = {{120, 32}, {272, 32}, {120, 88}, {272, 88}};
    // All four share one parent, so Qt lets just one be checked at a time; ChosenSkill relies on
    // that.
    for (int i = 0; i < 4; ++i)
        m_choices[i] = AddRadioBox(skills, u"单选框%1"_s.arg(i + 1),
                                   QRect(kChoicePositions[i], QSize(16, 16)));

    m_first = AddButton(frame, u"按钮5"_s, QRect(31, 178, 48, 20), u"首选"_s);
    // Stays disabled until ShowDetails brings a pet that can be made first.
    m_first->setEnabled(false);
    m_store = AddButton(frame, u"按钮6"_s, QRect(86, 178, 48, 20), u"入库"_s);
    m_replaceSkill = AddButton(frame, u"按钮1"_s, QRect(144, 177, 72, 20), u"替换技能"_s);

    // The second column has width 0: it carries each skill's code unseen, for ShowCandidates to
    // compare.
    m_candidates = Place(new ListView({{u"被替换的技能"_s, 100}, {u"技能代码"_s, 0}}, this),
                         u"超级列表框1"_s, QRect(704, 2, 120, 280));
    m_replace = AddButton(this, u"按钮2"_s, QRect(728, 292, 72, 20), u"替  换"_s);

    connect(m_first, &QPushButton::clicked, this, &PetBagWindow::makeFirstClicked);
    connect(m_store, &QPushButton::clicked, this, &PetBagWindow::storeClicked);
    connect(m_replaceSkill, &QPushButton::clicked, this, &PetBagWindow::replaceSkillClicked);
    // Both choices are read at the moment of the click. The signal goes out even with no skill
    // chosen, and its first argument is then 0.
    connect(m_replace, &QPushButton::clicked, this,
            [this] { Q_EMIT replaceClicked(ChosenSkill(), ChosenCandidate()); });
}

void PetBagWindow::ShowBag(const std::array<PetSlotView, 6>& slots, const QString& experience) {
    for (int i = 0; i < 6; ++i) {
        m_nicknames[i]->setText(slots[static_cast<std::size_t>(i)].nickname);
        m_levels[i]->setText(slots[static_cast<std::size_t>(i)].level);
    }
    // ShowDetails writes the same label, so whichever of the two is called last decides the
    // experience shown.
    m_experience->setText(experience);
}

void PetBagWindow::ShowSlotPictures(const std::array<QByteArray, 6>& pictures) {
    for (int i = 0; i < 6; ++i)
        m_slots[i]->SetPicture(pictures[static_cast<std::size_t>(i)]);
}

void PetBagWindow::ShowLargePicture(const QByteArray& picture) {
    m_large->SetPicture(picture);
}

void PetBagWindow::ShowDetails(const PetDetailsView& details) {
    m_first->setEnabled(details.canMakeFirst);
    m_petName->setText(details.name);
    m_number->setText(details.number);
    m_level->setText(details.level);
    m_gender->setText(details.gender);
    m_experience->setText(details.experience);
    for (int i = 0; i < 4; ++i) {
        m_skillNames[i]->setText(details.skillNames[static_cast<std::size_t>(i)]);
        m_skillPps[i]->setText(details.skillPp[static_cast<std::size_t>(i)]);
    }
    m_large->SetPicture(details.picture);
}

void PetBagWindow::ShowSelectedSlot(int slot) {
    // A number outside 1 to 6 matches no slot and leaves all six without the selection frame.
    for (int i = 0; i < 6; ++i)
        m_slots[i]->SetBorder(i + 1 == slot ? PictureBox::Border::Framed
                                            : PictureBox::Border::SingleLine);
}

void PetBagWindow::ShowCandidates(const std::vector<SkillCandidateView>& candidates) {
    // Every bag list brings the candidates again, mostly the same ones: a list that already shows
    // them is left as it is, with the row the player selected.
    const auto shown = [this](int row, const SkillCandidateView& candidate) {
        // The code is compared too, so a candidate with the same name but another code counts as a
        // change.
        return m_candidates->Cell(row, 0) == candidate.name &&
               m_candidates->Cell(row, 1) == candidate.code;
    };
    // The count is compared first: if it differs, the loop does not start, so candidates is not
    // read past its end. Two empty lists count as the same.
    bool same = m_candidates->RowCount() == static_cast<int>(candidates.size());
    for (int row = 0; same && row < m_candidates->RowCount(); ++row)
        same = shown(row, candidates[static_cast<std::size_t>(row)]);
    if (same)
        return;
    m_candidates->ClearRows();
    for (const SkillCandidateView& candidate : candidates) {
        // The row is added with its name alone; the code goes into the hidden column afterwards.
        const int row = m_candidates->AddRow({candidate.name});
        m_candidates->SetCell(row, 1, candidate.code);
    }
}

void PetBagWindow::ToggleCandidateList() {
    // The replacement list starts at x = 704: up to this width it lies outside the window.
    constexpr int kWidestWithoutList = 800;
    // The current width decides, not a flag, so it also works after the player has resized the
    // window: 836 counts as wide and goes to kNormalWidth. This needs kNormalWidth to be at most
    // 800 and kWideWidth above it.
    resize(width() <= kWidestWithoutList ? kWideWidth : kNormalWidth, height());
}

int PetBagWindow::ChosenSkill() const {
    // Returns 1 to 4, or 0 when no skill is chosen.
    for (int i = 0; i < 4; ++i) {
        if (m_choices[i]->isChecked())
            return i + 1;
    }
    return 0;
}

int PetBagWindow::ChosenCandidate() const {
    // This is a row of the list, not a skill code.
    return m_candidates->SelectedRow();
}

void PetBagWindow::RestorePosition() {
    ClientWindow::RestorePosition();
    // Comes after the base call, so the window takes its normal width whatever width that call
    // leaves; the height is kept.
    resize(kNormalWidth, height());
}

bool PetBagWindow::CloseRequested() {
    // The window is hidden, not destroyed, so its texts, pictures and list are still there when it
    // is shown again.
    hide();
    return false;
}

PictureBox* PetBagWindow::SlotPicture(int slot) const {
    // Outside 1 to 6 the result is null, so slot 0 does not read before the array. The accessors
    // below do the same, with 1 to 4 for skills, and callers must allow for null.
    return slot >= 1 && slot <= 6 ? m_slots[slot - 1] : nullptr;
}

QLabel* PetBagWindow::SlotNickname(int slot) const {
    return slot >= 1 && slot <= 6 ? m_nicknames[slot - 1] : nullptr;
}

QLabel* PetBagWindow::SlotLevel(int slot) const {
    return slot >= 1 && slot <= 6 ? m_levels[slot - 1] : nullptr;
}

QLabel* PetBagWindow::SkillName(int skill) const {
    return skill >= 1 && skill <= 4 ? m_skillNames[skill - 1] : nullptr;
}

QLabel* PetBagWindow::SkillPp(int skill) const {
    return skill >= 1 && skill <= 4 ? m_skillPps[skill - 1] : nullptr;
}

QRadioButton* PetBagWindow::SkillChoice(int skill) const {
    return skill >= 1 && skill <= 4 ? m_choices[skill - 1] : nullptr;
}

} // namespace xy::ui
