#include "warehouse_window.h"

#include "components.h"
#include "controls/list_view.h"
#include "controls/picture_box.h"

#include <QCursor>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace xy::ui {

WarehouseWindow::WarehouseWindow(PositionStore* positions, QWidget* parent)
    : ClientWindow(positions, {9, 10}, QSize(300, 370), parent) {
    setObjectName(u"WarehouseWindow"_s);
    setWindowTitle(u"仓库"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = Place(new ListView({{u"ID"_s, 30},
                                 {u"编号"_s, 40},
                                 {u"名称"_s, 150},
                                 {u"等级"_s, 50},
                                 {u"识别码"_s, 0},
                                 {u"识别码2"_s, 0}},
                                this),
                   u"超级列表框1"_s, QRect(0, 0, 294, 260));
    m_back = Place(new PictureBox(this), u"图片框2"_s, QRect(-1, 264, 80, 80));
    m_picture = Place(new PictureBox(this), u"图片框1"_s, QRect(8, 273, 60, 60));

    auto* skills = AddGroupBox(this, u"分组框26"_s, QRect(87, 251, 216, 96));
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
    for (const QString& text : {u"刷新"_s, u"查看"_s, u"带走"_s, u"放生"_s}) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(text);
    }
}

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

void WarehouseWindow::PopUpMenu() {
    m_menu->popup(QCursor::pos());
}

} // namespace xy::ui
