#pragma once

// The warehouse window "仓库": the stored pets in the list view 超级列表框1, the
// pictures and skills of the pet viewed, and the pop-up menu 菜单. Its position lives in 9.ini
// and 10.ini.

#include "client_window.h"

class QAction;
class QLabel;
class QMenu;

namespace xy::ui {

class ListView;
class PictureBox;

class WarehouseWindow : public ClientWindow {
    Q_OBJECT
public:
    explicit WarehouseWindow(PositionStore* positions, QWidget* parent = nullptr);

    ListView* StoredPets() const { return m_list; }      // 超级列表框1
    PictureBox* BackPicture() const { return m_back; }   // 图片框2
    PictureBox* PetPicture() const { return m_picture; } // 图片框1
    QLabel* SkillName(int skill) const;                  // skill 1 … 4: 宠物_技能_名称n
    QLabel* SkillPp(int skill) const;                    // 宠物_技能_PPn
    QMenu* Menu() const { return m_menu; }               // 菜单
    // The menu item with this text ("刷新", "查看", "带走" or "放生"), or null.
    QAction* MenuItem(const QString& text) const;
    // Pops the menu up at the mouse position.
    void PopUpMenu();

private:
    ListView* m_list = nullptr;
    PictureBox* m_back = nullptr;
    PictureBox* m_picture = nullptr;
    QLabel* m_skillNames[4] = {};
    QLabel* m_skillPps[4] = {};
    QMenu* m_menu = nullptr;
};

} // namespace xy::ui
