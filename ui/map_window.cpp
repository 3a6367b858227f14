/*
 * Shows the regions in two lists and the chosen region's maps in a third, and reports clicks as
 * signals. A click on a region passes through OnWorldListClicked, which clears the other lists'
 * choice and emits the region's number; the maps to show then come in through ShowRegionMaps. A
 * list has one slot more than the regions it holds, and that blank slot stands for no choice.
 */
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
    connect(m_left, &ItemList::slotClicked, this,
            [this](int slot) { OnWorldListClicked(1, slot); });
    connect(m_right, &ItemList::slotClicked, this,
            [this](int slot) { OnWorldListClicked(kRegionsPerList + 1, slot); });
    connect(m_region, &ItemList::slotClicked, this, &MapWindow::mapChosen);
    for (auto* label : {world, region}) {
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPixelSize(16);
        font.setBold(true);
        label->setFont(font);
    }
}

// With 20 names the left list takes 15 and the right list 5. Slots past the end of the names keep
// their text, unlike in ShowRegionMaps.
void MapWindow::ShowWorld(const QStringList& regionNames) {
    for (int i = 0; i < kRegionsPerList; ++i) {
        if (i < regionNames.size())
            m_left->SetSlotText(i, regionNames.at(i));
        if (i + kRegionsPerList < regionNames.size())
            m_right->SetSlotText(i, regionNames.at(i + kRegionsPerList));
    }
}

void MapWindow::ShowRegionMaps(const QStringList& slotTexts) {
    for (int slot = 0; slot < kSlots; ++slot)
        m_region->SetSlotText(slot, slot < slotTexts.size() ? slotTexts.at(slot) : QString());
}

// The empty last slot of the other lists becomes current: a click clears their choice.
void MapWindow::OnWorldListClicked(int firstRegion, int slot) {
    // The first region also tells which list was clicked: 1 is the left one, 16 the right one.
    ItemList* other = firstRegion == 1 ? m_right : m_left;
    other->SetCurrentSlot(kSlots - 1);
    m_region->SetCurrentSlot(kSlots - 1);
    // The blank slot 15 reports nothing. Slot 4 of the right list gives region 16 + 4 = 20.
    if (slot >= 0 && slot < kRegionsPerList)
        Q_EMIT regionChosen(firstRegion + slot);
}

} // namespace xy::ui
