#include "map_window.h"

#include "components.h"
#include "controls/item_list.h"

using namespace Qt::StringLiterals;

namespace xy::ui {

MapWindow::MapWindow(PositionStore* positions, QWidget* parent)
    : ClientWindow(positions, {3, 4}, QSize(500, 400), parent) {
    setObjectName(u"MapWindow"_s);
    setWindowTitle(u"地图界面 "_s);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* frame = AddGroupBox(this, u"分组框4"_s, QRect(0, -5, 504, 389));
    m_left = Place(new ItemList(kSlots, frame), u"jlscd2"_s, QRect(9, 30, 91, 300));
    m_right = Place(new ItemList(kSlots, frame), u"jlscd3"_s, QRect(100, 30, 91, 300));
    m_region = Place(new ItemList(kSlots, frame), u"jlscd4"_s, QRect(248, 30, 239, 300));
    auto* world = AddLabel(frame, u"标签6"_s, QRect(39, 334, 112, 32), u"世界地图"_s);
    auto* region = AddLabel(frame, u"标签7"_s, QRect(304, 334, 112, 32), u"区域地图"_s);
    for (auto* label : {world, region}) {
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPixelSize(16);
        font.setBold(true);
        label->setFont(font);
    }
}

} // namespace xy::ui
