#pragma once

// The warehouse window "仓库": the stored pets in the list view 超级列表框1, the
// pictures and skills of the pet viewed, and the pop-up menu 菜单. Its position lives in 9.ini
// and 10.ini.

#include "client_window.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace xy::ui {

class ListView;
class PictureBox;

// The pet viewed: its picture on the colour of its gender, and its skills.
struct StoredPetView {
    bool male = false;
    QByteArray picture; // PNG bytes
    std::array<QString, 4> skillNames;
    std::array<QString, 4> skillPp;
};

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

    // The rows (ID, 编号, 名称, 等级, 识别码, 识别码2 each) with the row at highlighted
    // highlighted, or none at −1.
    void ShowRows(const std::vector<QStringList>& rows, int highlighted);
    void ShowRowRemoved(int index, int highlighted);
    void ShowHighlighted(int row);
    void ShowPet(const StoredPetView& pet);

Q_SIGNALS:
    // The player highlights the row of the pet with this first identifier (识别码); empty when
    // no row is highlighted. The view's own changes while its rows are rewritten are not told.
    void petHighlighted(const QString& firstId);
    // "查看" or a double click on a row.
    void viewRequested();
    void refreshRequested();
    void takeAlongRequested();
    void releaseRequested();

private:
    ListView* m_list = nullptr;
    PictureBox* m_back = nullptr;
    PictureBox* m_picture = nullptr;
    QLabel* m_skillNames[4] = {};
    QLabel* m_skillPps[4] = {};
    QMenu* m_menu = nullptr;
};

} // namespace xy::ui
