// The credit, warehouse, wild battle and fast levelling windows have every named component with
// its kind, text, position, size and parent, read from the widgets themselves.

#include "window_layout_checks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xy::ui;
using namespace xy::ui::layout_test;

namespace {

TEST(CreditWindowLayout, HasEveryComponentOfTheTable) {
    CreditWindow window(nullptr);
    ExpectWindow(&window, u"刷学分"_s, QSize(500, 346));
    const QString frame = u"分组框4"_s;
    const QString totals = u"分组框36"_s;
    // Each row gives name, kind, text, rectangle and parent, and an empty parent stands for the
    // window itself. Rectangles are relative to the parent: 标签9 at (11, 32) in 分组框36 at (248, 8)
    // in 分组框4 at (0, -5) appears at (259, 35) in the window.
    ExpectComponents(
        &window,
        {
            {frame, Kind::GroupBox, {}, QRect(0, -5, 496, 333), {}},
            {u"分组框9"_s, Kind::GroupBox, u"推荐刷学分"_s, QRect(8, 8, 232, 136), frame},
            {u"组件_列表_学分"_s, Kind::ItemList, {}, QRect(16, 23, 192, 89), u"分组框9"_s},
            {totals, Kind::GroupBox, u"累计奖励"_s, QRect(248, 8, 208, 136), frame},
            {u"标签9"_s, Kind::Label, u"星野贝："_s, QRect(11, 32, 61, 16), totals},
            {u"累计_星野贝"_s, Kind::Label, {}, QRect(72, 34, 112, 18), totals},
            {u"标签8"_s, Kind::Label, u"学分："_s, QRect(27, 54, 45, 16), totals},
            {u"累计_学分"_s, Kind::Label, {}, QRect(72, 53, 112, 18), totals},
            {u"标签32"_s, Kind::Label, u"体能："_s, QRect(19, 71, 53, 16), totals},
            {u"累计_体能"_s, Kind::Label, {}, QRect(72, 72, 112, 18), totals},
            {u"标签33"_s, Kind::Label, u"智慧："_s, QRect(19, 90, 53, 16), totals},
            {u"累计_智慧"_s, Kind::Label, {}, QRect(72, 91, 112, 18), totals},
            {u"标签34"_s, Kind::Label, u"魅力："_s, QRect(27, 109, 45, 16), totals},
            {u"累计_魅力"_s, Kind::Label, {}, QRect(72, 110, 112, 18), totals},
            {u"按钮4"_s, Kind::Button, u"开   始"_s, QRect(160, 192, 176, 32), frame},
            {u"进度条1"_s, Kind::ProgressBar, {}, QRect(32, 256, 431, 13), frame},
        });
    // The list has four slots: three filled in this order and a last one that stays empty.
    ExpectSlots(&window, u"组件_列表_学分"_s,
                {u"刷智慧 [宠物道具店]"_s, u"刷魅力 [皇家舞会]"_s, u"刷体能 [夹娃娃机]"_s, {}});
}

TEST(WarehouseWindowLayout, HasEveryComponentOfTheTable) {
    WarehouseWindow window(nullptr);
    ExpectWindow(&window, u"仓库"_s, QSize(300, 370));
    // 图片框1 lies wholly inside the area of 图片框2 (8 to 68 within -1 to 79 across), yet both are
    // children of the window. Nesting one in the other would change its coordinates and its
    // parent.
    std::vector<Component> table = {
        {u"超级列表框1"_s, Kind::ListView, {}, QRect(0, 0, 294, 260), {}},
        {u"图片框2"_s, Kind::PictureBox, {}, QRect(-1, 264, 80, 80), {}},
        {u"图片框1"_s, Kind::PictureBox, {}, QRect(8, 273, 60, 60), {}},
        {u"分组框26"_s, Kind::GroupBox, {}, QRect(87, 251, 216, 96), {}},
    };
    // The box numbers fall as the skill number rises: skill 1 is in 分组框25 at (2, 3), skill 4 in
    // 分组框22 at (102, 43). Columns meet exactly (2 + 100 = 102), while the second row starts two
    // pixels before the first ends (3 + 42 = 45).
    const int boxes[4] = {25, 24, 23, 22};
    const QPoint boxAt[4] = {{2, 3}, {102, 3}, {2, 43}, {102, 43}};
    for (int n = 1; n <= 4; ++n) {
        const QString box = u"分组框%1"_s.arg(boxes[n - 1]);
        table.push_back(
            {box, Kind::GroupBox, {}, QRect(boxAt[n - 1], QSize(100, 42)), u"分组框26"_s});
        table.push_back({u"宠物_技能_名称%1"_s.arg(n), Kind::Label, {}, QRect(5, 7, 90, 16), box});
        table.push_back({u"宠物_技能_PP%1"_s.arg(n), Kind::Label, {}, QRect(5, 24, 90, 16), box});
    }
    ExpectComponents(&window, table);
    // The last two columns have width 0, so they exist in the list but take no room. The other
    // four add up to 270 of its 294 pixels.
    ExpectColumns(&window, u"超级列表框1"_s,
                  {{u"序号"_s, 30},
                   {u"编号"_s, 40},
                   {u"名称"_s, 150},
                   {u"等级"_s, 50},
                   {u"识别码"_s, 0},
                   {u"识别码2"_s, 0}});

    // 菜单: a pop-up menu of the window with its four items, never a menu bar.
    auto* menu = window.findChild<QMenu*>(u"菜单"_s);
    ASSERT_NE(menu, nullptr);
    // findChild() also searches deeper levels, so the direct parent is checked separately. Being a
    // child of the window, the menu is deleted with it.
    EXPECT_EQ(menu->parent(), &window);
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->text());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(items, (QStringList{u"刷新"_s, u"查看"_s, u"带走"_s, u"放生"_s}));
    EXPECT_FALSE(menu->isVisible());
    // MenuItem() has to return the menu's own action, not another with the same text. Index 2
    // follows the order checked above, so reordering the menu changes this line too.
    EXPECT_EQ(window.MenuItem(u"带走"_s), menu->actions().at(2));
}

TEST(WildBattleWindowLayout, HasEveryComponentOfTheTable) {
    WildBattleWindow window(nullptr);
    ExpectWindow(&window, u"刷野"_s, QSize(278, 216));
    // The two group boxes meet at x = 136, and the button is centred under that line (88 + 96 / 2
    // = 136). Both lists have the same rectangle because each is measured from its own box; in the
    // window they start at x = 6 and x = 142.
    ExpectComponents(
        &window,
        {
            {u"分组框_1"_s, Kind::GroupBox, u"选择战斗野怪"_s, QRect(0, 8, 136, 147), {}},
            {u"组件_列表_野怪"_s, Kind::ItemList, {}, QRect(6, 22, 123, 119), u"分组框_1"_s},
            {u"分组框_2"_s, Kind::GroupBox, u"选择战斗宠物技能"_s, QRect(136, 8, 136, 147), {}},
            {u"组件_列表_技能"_s, Kind::ItemList, {}, QRect(6, 22, 123, 119), u"分组框_2"_s},
            {u"按钮1"_s, Kind::Button, u"开    始"_s, QRect(88, 161, 96, 24), {}},
        });
    // Five empty strings are not the same as an empty list: the number of slots is checked as well
    // as their being blank.
    ExpectSlots(&window, u"组件_列表_野怪"_s, QStringList(5, QString()));
    ExpectSlots(&window, u"组件_列表_技能"_s, QStringList(5, QString()));
}

TEST(FastLevellingWindowLayout, HasEveryComponentOfTheTable) {
    FastLevellingWindow window;
    ExpectWindow(&window, u"急速刷级[选择]"_s, QSize(169, 218));
    ExpectComponents(&window,
                     {
                         {u"组件_高速_代刷"_s, Kind::ItemList, {}, QRect(9, 8, 144, 119), {}},
                         {u"按钮1"_s, Kind::Button, u"开    始"_s, QRect(9, 144, 87, 24), {}},
                         {u"按钮2"_s, Kind::Button, u"说明"_s, QRect(104, 144, 48, 24), {}},
                     });
    // Four entries in a fixed order, then a fifth slot that stays empty.
    ExpectSlots(&window, u"组件_高速_代刷"_s,
                {u"火焰喷发-英雄神殿"_s,
                 u"烈焰冲锋-万神殿"_s,
                 u"单瓦双暴-万神殿1"_s,
                 u"单瓦双暴-万神殿2"_s,
                 {}});
}

} // namespace
