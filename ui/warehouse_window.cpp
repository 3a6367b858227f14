/*
 * Builds the stored-pet window with fixed positions and turns mouse and menu actions into signals,
 * leaving the work to whoever listens. Data comes back through the Show methods, which rewrite the
 * list or the details of one pet. A highlight made by the player is reported as the pet's
 * identifier, whereas one set by the Show methods stays silent, so a listener can answer a signal
 * by calling them without causing a loop.
 */
#include "warehouse_window.h"

#include "components.h"
#include "controls/list_view.h"
#include "controls/picture_box.h"

#include <QCursor>
#include <QMenu>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace xy::ui {

namespace {

// The hidden column 识别码 of the list view.
constexpr int kFirstIdColumn = 4;

} // namespace

// The numbers 9 and 10 name the two position files. All child widgets hang on this window or on a
// box inside it and go with it.
WarehouseWindow::WarehouseWindow(PositionStore* positions, QWidget* parent)
    : ClientWindow(positions, {9, 10}, QSize(300, 370), parent) {
    setObjectName(u"WarehouseWindow"_s);
    setWindowTitle(u"仓库"_s);
    // A granted close deletes the window, so a pointer kept elsewhere must notice its destruction.
    setAttribute(Qt::WA_DeleteOnClose);

    // Cells passed to ShowRows follow this column order. The two identifier columns have width 0:
    // the player does not see them, but the selection handler reads the first one at index 4, so
    // moving a column means changing kFirstIdColumn too.
    m_list = Place(new ListView({{u"序号"_s, 30},
                                 {u"编号"_s, 40},
                                 {u"名称"_s, 150},
                                 {u"等级"_s, 50},
                                 {u"识别码"_s, 0},
                                 {u"识别码2"_s, 0}},
                                this),
                   u"超级列表框1"_s, QRect(0, 0, 294, 260));
    // The coloured back is created before the picture because later siblings stack on top. The
    // 60-pixel picture lies within the 80-pixel back, leaving the colour visible as a frame.
    m_back = Place(new PictureBox(this), u"图片框2"_s, QRect(-1, 264, 80, 80));
    m_picture = Place(new PictureBox(this), u"图片框1"_s, QRect(8, 273, 60, 60));

    auto* skills = AddGroupBox(this, u"分组框26"_s, QRect(87, 251, 216, 96));
    // The box numbers run downwards while the skills run upwards: skill 1 sits in 分组框25 at the top
    // left, skill 4 in 分组框22 at the bottom right.
    static constexpr int kSkillBoxes[4] = {25, 24, 23, 22};
    static constexpr QPoint kSkillPositions[4] = {{2, 3}, {102, 3}, {2, 43}, {102, 43}};
    for (int i = 0; i < 4; ++i) {
        auto* box = AddGroupBox(skills, u"分组框%1"_s.arg(kSkillBoxes[i]),
                                QRect(kSkillPositions[i], QSize(100, 42)));
        m_skillNames[i] = AddLabel(box, u"宠物_技能_名称%1"_s.arg(i + 1), QRect(5, 7, 90, 16));
        m_skillPps[i] = AddLabel(box, u"宠物_技能_PP%1"_s.arg(i + 1), QRect(5, 24, 90, 16));
    }

    // A pop-up menu only: the window has no menu bar.
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"菜单"_s);
    // Each item forwards its click straight to one of the window's signals. The text doubles as
    // the object name.
    const auto addItem = [this](const QString& text, void (WarehouseWindow::*request)()) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(text);
        connect(action, &QAction::triggered, this, request);
    };
    addItem(u"刷新"_s, &WarehouseWindow::refreshRequested);
    addItem(u"查看"_s, &WarehouseWindow::viewRequested);
    addItem(u"带走"_s, &WarehouseWindow::takeAlongRequested);
    addItem(u"放生"_s, &WarehouseWindow::releaseRequested);

    // Listeners get the identifier and not the row number, which shifts when rows are removed.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = m_list->SelectedRow();
        Q_EMIT petHighlighted(row < 0 ? QString() : m_list->Cell(row, kFirstIdColumn));
    });
    connect(m_list, &ListView::rowDoubleClicked, this, [this](int) { Q_EMIT viewRequested(); });
    connect(m_list, &ListView::rightButtonPressed, this, [this](QPoint) { PopUpMenu(); });
}

// Qt highlights the next row in place of a removed one: the view is blocked while its rows
// change, and shows the highlighted row it is told.
void WarehouseWindow::ShowRows(const std::vector<QStringList>& rows, int highlighted) {
    const QSignalBlocker blocker(m_list);
    m_list->ClearRows();
    for (const QStringList& cells : rows)
        m_list->AddRow(cells);
    m_list->SelectRow(highlighted);
}

// The highlighted index counts the rows left after the removal: if row 1 goes while row 3 was
// highlighted, pass 2 to keep the same pet.
void WarehouseWindow::ShowRowRemoved(int index, int highlighted) {
    const QSignalBlocker blocker(m_list);
    m_list->RemoveRow(index);
    m_list->SelectRow(highlighted);
}

// Leaves a row that is already selected alone; otherwise it selects without emitting
// petHighlighted.
void WarehouseWindow::ShowHighlighted(int row) {
    if (m_list->SelectedRow() == row)
        return;
    const QSignalBlocker blocker(m_list);
    m_list->SelectRow(row);
}

void WarehouseWindow::ShowPet(const StoredPetView& pet) {
    m_back->SetBackgroundColor(pet.male ? QColor(0, 0, 255) : QColor(255, 0, 0));
    m_picture->SetPicture(pet.picture);
    for (int i = 0; i < 4; ++i) {
        m_skillNames[i]->setText(pet.skillNames[static_cast<std::size_t>(i)]);
        m_skillPps[i]->setText(pet.skillPp[static_cast<std::size_t>(i)]);
    }
}

// Skills count from 1, the array from 0; 0 or 5 gives null.
QLabel* WarehouseWindow::SkillName(int skill) const {
    return skill >= 1 && skill <= 4 ? m_skillNames[skill - 1] : nullptr;
}

QLabel* WarehouseWindow::SkillPp(int skill) const {
    return skill >= 1 && skill <= 4 ? m_skillPps[skill - 1] : nullptr;
}

QAction* WarehouseWindow::MenuItem(const QString& text) const {
    for (QAction* action : m_menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// popup() returns at once, and the choice arrives later through the request signals.
void WarehouseWindow::PopUpMenu() {
    m_menu->popup(QCursor::pos());
}

} // namespace xy::ui
