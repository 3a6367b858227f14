// A list shows a highlight only where a choice was made: the empty lists of the map, wild battle,
// fast levelling and credit windows, and the blank "no choice" slot, are drawn without one.

#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/fast_levelling_window.h"
#include "ui/map_window.h"
#include "ui/wild_battle_window.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace xy::ui;

namespace {

// Pixels of the list drawn in its highlight colour, as the player sees it.
int HighlightedPixels(ItemList* list) {
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QImage image = list->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == highlight.rgb())
                ++count;
    return count;
}

ItemList* ListNamed(QWidget* window, const QString& name) {
    auto* list = window->findChild<ItemList*>(name);
    EXPECT_NE(list, nullptr) << name.toStdString();
    return list;
}

struct OpenedWindow {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> open;
    QStringList lists;
};

TEST(ListHighlight, NoListOfAFreshWindowShowsAHighlightedRow) {
    const OpenedWindow windows[] = {
        {"map",
         [] { return std::make_unique<MapWindow>(nullptr); },
         {u"jlscd2"_s, u"jlscd3"_s, u"jlscd4"_s}},
        {"wild battle",
         [] { return std::make_unique<WildBattleWindow>(nullptr); },
         {u"组件_列表_野怪"_s, u"组件_列表_技能"_s}},
        {"fast levelling",
         [] { return std::make_unique<FastLevellingWindow>(); },
         {u"组件_高速_代刷"_s}},
        {"credit", [] { return std::make_unique<CreditWindow>(nullptr); }, {u"组件_列表_学分"_s}},
    };
    for (const OpenedWindow& opened : windows) {
        SCOPED_TRACE(opened.what);
        const std::unique_ptr<QWidget> window = opened.open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const QString& name : opened.lists) {
            SCOPED_TRACE(name.toStdString());
            ItemList* list = ListNamed(window.get(), name);
            ASSERT_NE(list, nullptr);
            // The blank last slot is current and stands for no choice.
            EXPECT_EQ(list->CurrentSlot(), list->SlotCount() - 1);
            EXPECT_EQ(HighlightedPixels(list), 0);
        }
    }
}

TEST(ListHighlight, APlayersClickIsHighlightedAndNoChoiceAgainIsNot) {
    FastLevellingWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ItemList* methods = ListNamed(&window, u"组件_高速_代刷"_s);
    ASSERT_NE(methods, nullptr);
    QTest::mouseClick(methods->viewport(), Qt::LeftButton, {},
                      methods->visualItemRect(methods->item(1)).center());
    EXPECT_EQ(methods->CurrentSlot(), 1);
    EXPECT_GT(HighlightedPixels(methods), 0);

    methods->SetCurrentSlot(methods->SlotCount() - 1);
    EXPECT_EQ(methods->CurrentSlot(), methods->SlotCount() - 1);
    EXPECT_EQ(HighlightedPixels(methods), 0);

    // A click on the blank slot is the player's "no choice": nothing is drawn as chosen.
    QTest::mouseClick(methods->viewport(), Qt::LeftButton, {},
                      methods->visualItemRect(methods->item(4)).center());
    EXPECT_EQ(methods->CurrentSlot(), 4);
    EXPECT_EQ(HighlightedPixels(methods), 0);
}

TEST(ListHighlight, AFullRegionListWithNoChoiceShowsNoHighlight) {
    MapWindow window(nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList maps;
    for (int i = 1; i <= 16; ++i)
        maps << u"序号：%1 | 地图：第%1层"_s.arg(i);
    window.ShowRegionMaps(maps);
    ItemList* region = ListNamed(&window, u"jlscd4"_s);
    ASSERT_NE(region, nullptr);
    region->SetCurrentSlot(15);
    EXPECT_EQ(region->CurrentText(), maps.last());
    EXPECT_EQ(HighlightedPixels(region), 0);
}

} // namespace
