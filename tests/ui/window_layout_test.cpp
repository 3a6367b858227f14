// The sign-in, main, map and pet bag windows have every named component with its kind, text,
// position, size and parent, read from the widgets themselves.

#include "window_layout_checks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xy::ui;
using namespace xy::ui::layout_test;

namespace {

// ---------------------------------------------------------------------------------------------

TEST(SignInWindowLayout, HasTheTwoFramesAndTheLabel) {
    SignInWindow window(u"星野王国挂机助手"_s);
    ExpectWindow(&window, u"星野王国挂机助手"_s, QSize(697, 397));
    // The label's place is relative to 分组框1, so in the window it starts at (8 + 124, 114 + 70) =
    // (132, 184).
    ExpectComponents(&window, {
                                  {u"分组框2"_s, Kind::GroupBox, {}, QRect(8, 0, 680, 112), {}},
                                  {u"分组框1"_s, Kind::GroupBox, {}, QRect(8, 114, 680, 256), {}},
                                  {u"标签1"_s, Kind::Label, u"····正在登陆····"_s,
                                   QRect(124, 70, 432, 88), u"分组框1"_s},
                              });
    // Until PlaceBrowser() is called there is no browser, so callers of Browser() must expect
    // null.
    EXPECT_EQ(window.Browser(), nullptr);
}

TEST(SignInWindowLayout, TheBrowserLiesOverTheLabel) {
    SignInWindow window(u"caption"_s);
    // The widget comes without parent or name. PlaceBrowser() has to name it, size it and make it
    // a child of 分组框1, which then owns and deletes it; the test therefore does not.
    window.PlaceBrowser(new QWidget);
    // The rectangle starts left of and above the frame and reaches x = 688 in a frame 680 wide, so
    // the frame clips it. It covers the whole label, which spans 124 to 556 across and 70 to 158
    // down.
    ExpectComponent(
        &window,
        {u"超文本浏览框1"_s, Kind::HtmlViewer, {}, QRect(-16, -8, 704, 262), u"分组框1"_s});
    auto* frame = Named<QGroupBox>(&window, u"分组框1"_s);
    auto* label = Named<QLabel>(&window, u"标签1"_s);
    ASSERT_TRUE(frame && label && window.Browser());
    // Qt stacks sibling widgets in the order of children(), the last on top, so a smaller index
    // means further below.
    const auto order = frame->children();
    EXPECT_LT(order.indexOf(label), order.indexOf(window.Browser()))
        << "the label is below the browser";
    // Hiding the browser uncovers the label.
    window.show();
    window.Browser()->hide();
    // isVisible() needs the label and all its ancestors shown, hence show() before. It takes no
    // account of siblings lying on top, so the overlap itself is settled by the order check above.
    EXPECT_TRUE(label->isVisible());
}

TEST(MainWindowLayout, HasEveryComponentOfTheTable) {
    // The window is never shown in this test. isVisible() would be false for every child, so the
    // check of 按钮6 uses isHidden(), which tells a button hidden on purpose from one whose window
    // is not yet open.
    MainWindow window(u"星野王国挂机助手"_s, nullptr);
    ExpectWindow(&window, u"星野王国挂机助手"_s, QSize(804, 400));
    // Positions add up through the nested boxes: 标签1 is at (489 + 7 + 10, -4 + 7 + 20) = (506, 23)
    // in the window. From 按钮5 to 按钮1 the bottom buttons stand seven pixels apart (71 + 80 + 7 =
    // 158), so widening one means moving those to its right.
    ExpectComponents(
        &window,
        {
            {u"状态"_s, Kind::EditBox, {}, QRect(0, 8, 488, 328), {}},
            {u"分组框1"_s, Kind::GroupBox, {}, QRect(489, -4, 303, 100), {}},
            {u"分组框2"_s, Kind::GroupBox, u"在线时间"_s, QRect(7, 7, 128, 40), u"分组框1"_s},
            {u"标签1"_s, Kind::Label, u"待获取...."_s, QRect(10, 20, 110, 16), u"分组框2"_s},
            {u"分组框3"_s, Kind::GroupBox, u"当前星野贝"_s, QRect(136, 7, 159, 40), u"分组框1"_s},
            {u"标签2"_s, Kind::Label, u"待获取...."_s, QRect(10, 20, 141, 16), u"分组框3"_s},
            {u"分组框4"_s, Kind::GroupBox, u"当前状态"_s, QRect(7, 47, 288, 48), u"分组框1"_s},
            {u"标签3"_s, Kind::Label, u"等待用户操作...."_s, QRect(8, 21, 272, 16), u"分组框4"_s},
            {u"动画框"_s, Kind::CartoonBox, {}, QRect(496, 100, 296, 270), {}},
            {u"按钮6"_s, Kind::Button, u"设置"_s, QRect(6, 344, 40, 24), {}},
            {u"按钮5"_s, Kind::Button, u"急速刷级"_s, QRect(71, 344, 80, 24), {}},
            {u"按钮4"_s, Kind::Button, u"刷野"_s, QRect(158, 344, 40, 24), {}},
            {u"按钮2"_s, Kind::Button, u"刷学分"_s, QRect(205, 344, 60, 24), {}},
            {u"按钮3"_s, Kind::Button, u"宠物背包"_s, QRect(272, 344, 80, 24), {}},
            {u"按钮8"_s, Kind::Button, u"仓库"_s, QRect(359, 344, 40, 24), {}},
            {u"按钮1"_s, Kind::Button, u"打开地图"_s, QRect(406, 344, 80, 24), {}},
            {u"按钮7"_s, Kind::Button, u"↘"_s, QRect(773, 354, 16, 16), {}},
        });

    // 状态 is disabled, so that the player cannot type in it.
    EXPECT_FALSE(Named<QPlainTextEdit>(&window, u"状态"_s)->isEnabled());
    // 按钮6 is not visible; 按钮7 is bold.
    EXPECT_TRUE(Named<QPushButton>(&window, u"按钮6"_s)->isHidden());
    EXPECT_TRUE(Named<QPushButton>(&window, u"按钮7"_s)->font().bold());
    // 刷新时间: a timer without a period at design time. The TCP client 客户 lives on the zone
    // link's network thread, not among the window's widgets.
    auto* timer = window.findChild<QTimer*>(u"刷新时间"_s);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->parent(), &window);
    EXPECT_FALSE(timer->isActive());
    // A QTimer with interval 0 fires on every pass of the event loop once started, so a period has
    // to be set before or with the start.
    EXPECT_EQ(timer->interval(), 0);
    // A new window's avatar has no layers yet.
    EXPECT_EQ(window.Avatar()->LayerCount(), 0);
}

TEST(MapWindowLayout, HasTheThreeListsAndTwoLabels) {
    MapWindow window(nullptr);
    // The expected title ends in a space, which is part of it.
    ExpectWindow(&window, u"地图界面 "_s, QSize(500, 400));
    ExpectComponents(
        &window,
        {
            {u"分组框4"_s, Kind::GroupBox, {}, QRect(0, -5, 504, 389), {}},
            {u"jlscd2"_s, Kind::ItemList, {}, QRect(9, 30, 91, 300), u"分组框4"_s},
            {u"jlscd3"_s, Kind::ItemList, {}, QRect(100, 30, 91, 300), u"分组框4"_s},
            {u"jlscd4"_s, Kind::ItemList, {}, QRect(248, 30, 239, 300), u"分组框4"_s},
            {u"标签6"_s, Kind::Label, u"世界地图"_s, QRect(39, 334, 112, 32), u"分组框4"_s},
            {u"标签7"_s, Kind::Label, u"区域地图"_s, QRect(304, 334, 112, 32), u"分组框4"_s},
        });
    // Every list has sixteen slots from the start, all blank. An empty list would not match.
    for (const QString& name : {u"jlscd2"_s, u"jlscd3"_s, u"jlscd4"_s})
        ExpectSlots(&window, name, QStringList(16, QString()));
}

TEST(PetBagWindowLayout, HasEveryComponentOfTheTable) {
    PetBagWindow window(nullptr);
    // This is the full width, with the skill list at x = 704 and the button 替  换 under it. In a
    // window only 700 wide both lie beyond the right edge.
    ExpectWindow(&window, u"宠物背包"_s, QSize(836, 346));
    const QString bag = u"分组框21"_s;
    // The bag box starts left of and above the window, so its children carry that offset: 图片框 at
    // (32, 16) appears at (8, 8).
    std::vector<Component> table = {
        {bag, Kind::GroupBox, {}, QRect(-24, -8, 720, 328), {}},
        {u"图片框"_s, Kind::PictureBox, {}, QRect(32, 16, 160, 160), bag},
        {u"分组框28"_s, Kind::GroupBox, u"宠物"_s, QRect(208, 28, 186, 40), bag},
        {u"宠物_宠物名称"_s, Kind::Label, {}, QRect(7, 19, 162, 16), u"分组框28"_s},
        {u"分组框31"_s, Kind::GroupBox, u"序号"_s, QRect(208, 72, 56, 40), bag},
        {u"宠物_序号"_s, Kind::Label, {}, QRect(7, 22, 40, 16), u"分组框31"_s},
        {u"分组框30"_s, Kind::GroupBox, u"等级"_s, QRect(271, 72, 65, 40), bag},
        {u"宠物_等级"_s, Kind::Label, {}, QRect(7, 22, 50, 16), u"分组框30"_s},
        {u"分组框27"_s, Kind::GroupBox, u"性别"_s, QRect(340, 72, 54, 40), bag},
        {u"宠物_性别"_s, Kind::Label, {}, QRect(7, 22, 40, 16), u"分组框27"_s},
        {u"分组框29"_s, Kind::GroupBox, u"经验"_s, QRect(208, 116, 186, 60), bag},
        {u"宠物_经验"_s, Kind::Label, {}, QRect(12, 28, 152, 16), u"分组框29"_s},
        {u"分组框26"_s, Kind::GroupBox, u"宠物技能"_s, QRect(408, 28, 304, 148), bag},
        {u"按钮5"_s, Kind::Button, u"首选"_s, QRect(31, 178, 48, 20), bag},
        {u"按钮6"_s, Kind::Button, u"入库"_s, QRect(86, 178, 48, 20), bag},
        {u"按钮1"_s, Kind::Button, u"替换技能"_s, QRect(144, 177, 72, 20), bag},
        {u"超级列表框1"_s, Kind::ListView, {}, QRect(704, 2, 120, 280), {}},
        {u"按钮2"_s, Kind::Button, u"替  换"_s, QRect(728, 292, 72, 20), {}},
    };
    // The first gap is 121 pixels and the others 117, so the positions are listed rather than
    // computed from n.
    const int lefts[6] = {31, 152, 269, 386, 503, 620};
    for (int n = 1; n <= 6; ++n) {
        const int left = lefts[n - 1];
        // Pictures are numbered one above their slot, because the large picture is plain 图片框: slot
        // 1 is 图片框2 and slot 6 is 图片框7. The name and level labels use the slot number itself.
        table.push_back(
            {u"图片框%1"_s.arg(n + 1), Kind::PictureBox, {}, QRect(left, 200, 88, 88), bag});
        table.push_back({u"宠物昵称_%1"_s.arg(n), Kind::Label, {}, QRect(left, 287, 88, 16), bag});
        table.push_back({u"宠物等级_%1"_s.arg(n), Kind::Label, {}, QRect(left, 302, 88, 16), bag});
    }
    // As in the warehouse, the box numbers fall while the skill number rises: skill 1 is in 分组框25,
    // skill 4 in 分组框22.
    const int boxes[4] = {25, 24, 23, 22};
    const QPoint boxAt[4] = {{10, 22}, {160, 22}, {10, 80}, {160, 80}};
    const QPoint radioAt[4] = {{120, 32}, {272, 32}, {120, 88}, {272, 88}};
    for (int n = 1; n <= 4; ++n) {
        const QString box = u"分组框%1"_s.arg(boxes[n - 1]);
        table.push_back(
            {box, Kind::GroupBox, {}, QRect(boxAt[n - 1], QSize(132, 50)), u"分组框26"_s});
        table.push_back(
            {u"宠物_技能_名称%1"_s.arg(n), Kind::Label, {}, QRect(4, 12, 120, 16), box});
        table.push_back({u"宠物_技能_PP%1"_s.arg(n), Kind::Label, {}, QRect(4, 29, 120, 16), box});
        // The radio boxes are children of 分组框26, not of the skill boxes they lie on. Qt makes
        // radio buttons of one parent exclusive by default, so sharing this parent lets only one
        // skill be chosen; in four separate boxes each would stand alone.
        table.push_back({u"单选框%1"_s.arg(n),
                         Kind::RadioBox,
                         {},
                         QRect(radioAt[n - 1], QSize(16, 16)),
                         u"分组框26"_s});
    }
    ExpectComponents(&window, table);

    // The second column has width 0: present in the list, but not shown.
    ExpectColumns(&window, u"超级列表框1"_s, {{u"被替换的技能"_s, 100}, {u"技能代码"_s, 0}});
    // 首选 is disabled at start.
    EXPECT_FALSE(Named<QPushButton>(&window, u"按钮5"_s)->isEnabled());
    // The six slots: hand cursor; single-line border except the first, which starts framed.
    for (int n = 1; n <= 6; ++n) {
        auto* slot = Named<PictureBox>(&window, u"图片框%1"_s.arg(n + 1));
        EXPECT_EQ(slot->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(slot->border(),
                  n == 1 ? PictureBox::Border::Framed : PictureBox::Border::SingleLine);
        // SlotPicture() counts slots from 1 and returns the widget itself, so SlotPicture(1) is
        // 图片框2.
        EXPECT_EQ(window.SlotPicture(n), slot);
    }
    // The radio boxes lie over the skill boxes.
    auto* skills = Named<QGroupBox>(&window, u"分组框26"_s);
    // A smaller index lies further below. Were a skill box on top, it would cover its radio box
    // and take the clicks.
    EXPECT_LT(skills->children().indexOf(Named<QGroupBox>(&window, u"分组框22"_s)),
              skills->children().indexOf(Named<QRadioButton>(&window, u"单选框1"_s)));
}

} // namespace
