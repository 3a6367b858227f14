// Every window has every named component with its kind, text, position, size and
// parent, read from the widgets themselves.

#include "ui/client_window.h"
#include "ui/controls/cartoon_box.h"
#include "ui/controls/item_list.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/credit_window.h"
#include "ui/fast_levelling_window.h"
#include "ui/main_window.h"
#include "ui/map_window.h"
#include "ui/pet_bag_window.h"
#include "ui/sign_in_window.h"
#include "ui/warehouse_window.h"
#include "ui/wild_battle_window.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace xy::ui;

namespace {

enum class Kind {
    GroupBox,
    Label,
    Button,
    PictureBox,
    RadioBox,
    EditBox,
    ProgressBar,
    ListView,
    ItemList,
    CartoonBox,
    HtmlViewer
};

const char* KindName(Kind kind) {
    static const char* names[] = {"group box", "label",       "button",       "picture box",
                                  "radio box", "edit box",    "progress bar", "list view",
                                  "item list", "cartoon box", "HTML viewer"};
    return names[static_cast<int>(kind)];
}

bool IsKind(QWidget* widget, Kind kind) {
    switch (kind) {
    case Kind::GroupBox:
        return qobject_cast<QGroupBox*>(widget);
    case Kind::Label:
        return qobject_cast<QLabel*>(widget);
    case Kind::Button:
        return qobject_cast<QPushButton*>(widget);
    case Kind::PictureBox:
        return qobject_cast<PictureBox*>(widget);
    case Kind::RadioBox:
        return qobject_cast<QRadioButton*>(widget);
    case Kind::EditBox:
        return qobject_cast<QPlainTextEdit*>(widget);
    case Kind::ProgressBar:
        return qobject_cast<QProgressBar*>(widget);
    case Kind::ListView:
        return qobject_cast<ListView*>(widget);
    case Kind::ItemList:
        return qobject_cast<ItemList*>(widget);
    case Kind::CartoonBox:
        return qobject_cast<CartoonBox*>(widget);
    case Kind::HtmlViewer:
        // The browser engine lives in the sign-in helper; here any widget may stand in for it.
        return widget != nullptr;
    }
    return false;
}

// The caption a component shows, for the kinds that have one.
QString TextOf(QWidget* widget) {
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    return {};
}

struct Component {
    QString name;
    Kind kind;
    QString text;
    QRect geometry; // left, top, width, height relative to the parent
    QString parent; // empty: the window itself
};

// Checks one component of a window against its row of the window's design table.
void ExpectComponent(QWidget* window, const Component& c) {
    SCOPED_TRACE(c.name.toStdString());
    const auto found = window->findChildren<QWidget*>(c.name);
    ASSERT_EQ(found.size(), 1) << "exactly one component carries the name";
    QWidget* widget = found.first();
    EXPECT_TRUE(IsKind(widget, c.kind))
        << "kind " << KindName(c.kind) << ", found " << widget->metaObject()->className();
    EXPECT_EQ(TextOf(widget), c.text);
    EXPECT_EQ(widget->geometry(), c.geometry);
    QWidget* parent = widget->parentWidget();
    if (c.parent.isEmpty()) {
        EXPECT_EQ(parent, window) << "parent is the window";
    } else {
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->objectName(), c.parent);
        EXPECT_EQ(parent->window(), window);
    }
}

void ExpectComponents(QWidget* window, const std::vector<Component>& table) {
    for (const auto& component : table)
        ExpectComponent(window, component);
}

template <typename T> T* Named(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

void ExpectSlots(QWidget* window, const QString& name, const QStringList& texts) {
    SCOPED_TRACE(name.toStdString());
    auto* list = Named<ItemList>(window, name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SlotCount(), texts.size());
    EXPECT_EQ(list->SlotTexts(), texts);
    EXPECT_EQ(list->count(), texts.size());
    // The blank last slot is the current one when the window opens.
    EXPECT_EQ(list->CurrentSlot(), texts.size() - 1);
    EXPECT_EQ(list->currentRow(), texts.size() - 1);
    EXPECT_EQ(list->CurrentText(), QString());
}

struct Column {
    QString header;
    int width; // 0: hidden
};

void ExpectColumns(QWidget* window, const QString& name, const std::vector<Column>& columns) {
    SCOPED_TRACE(name.toStdString());
    auto* view = Named<ListView>(window, name);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->columnCount(), static_cast<int>(columns.size()));
    EXPECT_FALSE(view->rootIsDecorated()) << "report mode: rows, no tree";
    EXPECT_FALSE(view->isHeaderHidden());
    for (int i = 0; i < view->columnCount(); ++i) {
        EXPECT_EQ(view->headerItem()->text(i), columns[i].header);
        EXPECT_EQ(view->isColumnHidden(i), columns[i].width == 0) << "column " << i;
        if (columns[i].width > 0) {
            EXPECT_EQ(view->columnWidth(i), columns[i].width) << "column " << i;
        }
    }
}

void ExpectWindow(ClientWindow* window, const QString& caption, QSize size) {
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->size(), size);
    EXPECT_TRUE(window->isWindow());
    // Designed at left 50, top 50.
    EXPECT_EQ(window->pos(), QPoint(50, 50));
}

// ---------------------------------------------------------------------------------------------

TEST(SignInWindowLayout, HasTheTwoFramesAndTheLabel) {
    SignInWindow window(u"星野王国挂机助手"_s);
    ExpectWindow(&window, u"星野王国挂机助手"_s, QSize(697, 397));
    ExpectComponents(&window, {
                                  {u"分组框2"_s, Kind::GroupBox, {}, QRect(8, 0, 680, 112), {}},
                                  {u"分组框1"_s, Kind::GroupBox, {}, QRect(8, 114, 680, 256), {}},
                                  {u"标签1"_s, Kind::Label, u"····正在登陆····"_s,
                                   QRect(124, 70, 432, 88), u"分组框1"_s},
                              });
    EXPECT_EQ(window.Browser(), nullptr);
}

TEST(SignInWindowLayout, TheBrowserLiesOverTheLabel) {
    SignInWindow window(u"caption"_s);
    window.PlaceBrowser(new QWidget);
    ExpectComponent(
        &window,
        {u"超文本浏览框1"_s, Kind::HtmlViewer, {}, QRect(-16, -8, 704, 262), u"分组框1"_s});
    auto* frame = Named<QGroupBox>(&window, u"分组框1"_s);
    auto* label = Named<QLabel>(&window, u"标签1"_s);
    ASSERT_TRUE(frame && label && window.Browser());
    const auto order = frame->children();
    EXPECT_LT(order.indexOf(label), order.indexOf(window.Browser()))
        << "the label is below the browser";
    // Hiding the browser uncovers the label.
    window.show();
    window.Browser()->hide();
    EXPECT_TRUE(label->isVisible());
}

TEST(MainWindowLayout, HasEveryComponentOfTheTable) {
    MainWindow window(u"星野王国挂机助手"_s, nullptr);
    ExpectWindow(&window, u"星野王国挂机助手"_s, QSize(804, 400));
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
    // 客户: the TCP client; 刷新时间: a timer without a period at design time.
    auto* socket = window.findChild<QTcpSocket*>(u"客户"_s);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->parent(), &window);
    EXPECT_EQ(socket, window.Connection());
    auto* timer = window.findChild<QTimer*>(u"刷新时间"_s);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->parent(), &window);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 0);
    EXPECT_EQ(window.Avatar()->LayerCount(), 0);
}

TEST(MapWindowLayout, HasTheThreeListsAndTwoLabels) {
    MapWindow window(nullptr);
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
    for (const QString& name : {u"jlscd2"_s, u"jlscd3"_s, u"jlscd4"_s})
        ExpectSlots(&window, name, QStringList(16, QString()));
}

TEST(PetBagWindowLayout, HasEveryComponentOfTheTable) {
    PetBagWindow window(nullptr);
    ExpectWindow(&window, u"宠物背包"_s, QSize(836, 346));
    const QString bag = u"分组框21"_s;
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
        {u"分组框29"_s, Kind::GroupBox, u"Exp"_s, QRect(208, 116, 186, 60), bag},
        {u"宠物_经验"_s, Kind::Label, {}, QRect(12, 28, 152, 16), u"分组框29"_s},
        {u"分组框26"_s, Kind::GroupBox, u"宠物技能"_s, QRect(408, 28, 304, 148), bag},
        {u"按钮5"_s, Kind::Button, u"首选"_s, QRect(31, 178, 48, 20), bag},
        {u"按钮6"_s, Kind::Button, u"入库"_s, QRect(86, 178, 48, 20), bag},
        {u"按钮1"_s, Kind::Button, u"替换技能"_s, QRect(144, 177, 72, 20), bag},
        {u"超级列表框1"_s, Kind::ListView, {}, QRect(704, 2, 120, 280), {}},
        {u"按钮2"_s, Kind::Button, u"替  换"_s, QRect(728, 292, 72, 20), {}},
    };
    const int lefts[6] = {31, 152, 269, 386, 503, 620};
    for (int n = 1; n <= 6; ++n) {
        const int left = lefts[n - 1];
        table.push_back(
            {u"图片框%1"_s.arg(n + 1), Kind::PictureBox, {}, QRect(left, 200, 88, 88), bag});
        table.push_back({u"宠物昵称_%1"_s.arg(n), Kind::Label, {}, QRect(left, 287, 88, 16), bag});
        table.push_back({u"宠物等级_%1"_s.arg(n), Kind::Label, {}, QRect(left, 302, 88, 16), bag});
    }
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
        table.push_back({u"单选框%1"_s.arg(n),
                         Kind::RadioBox,
                         {},
                         QRect(radioAt[n - 1], QSize(16, 16)),
                         u"分组框26"_s});
    }
    ExpectComponents(&window, table);

    ExpectColumns(&window, u"超级列表框1"_s, {{u"被替换的技能"_s, 100}, {u"技能代码"_s, 0}});
    // 首选 is disabled at start.
    EXPECT_FALSE(Named<QPushButton>(&window, u"按钮5"_s)->isEnabled());
    // The six slots: hand cursor; single-line border except the first, which starts framed.
    for (int n = 1; n <= 6; ++n) {
        auto* slot = Named<PictureBox>(&window, u"图片框%1"_s.arg(n + 1));
        EXPECT_EQ(slot->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(slot->border(),
                  n == 1 ? PictureBox::Border::Framed : PictureBox::Border::SingleLine);
        EXPECT_EQ(window.SlotPicture(n), slot);
    }
    // The radio boxes lie over the skill boxes.
    auto* skills = Named<QGroupBox>(&window, u"分组框26"_s);
    EXPECT_LT(skills->children().indexOf(Named<QGroupBox>(&window, u"分组框22"_s)),
              skills->children().indexOf(Named<QRadioButton>(&window, u"单选框1"_s)));
}

TEST(CreditWindowLayout, HasEveryComponentOfTheTable) {
    CreditWindow window(nullptr);
    ExpectWindow(&window, u"刷学分"_s, QSize(500, 346));
    const QString frame = u"分组框4"_s;
    const QString totals = u"分组框36"_s;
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
    ExpectSlots(&window, u"组件_列表_学分"_s,
                {u"刷智慧 [宠物道具店]"_s, u"刷魅力 [皇家舞会]"_s, u"刷体能 [夹娃娃机]"_s, {}});
}

TEST(WarehouseWindowLayout, HasEveryComponentOfTheTable) {
    WarehouseWindow window(nullptr);
    ExpectWindow(&window, u"仓库"_s, QSize(300, 370));
    std::vector<Component> table = {
        {u"超级列表框1"_s, Kind::ListView, {}, QRect(0, 0, 294, 260), {}},
        {u"图片框2"_s, Kind::PictureBox, {}, QRect(-1, 264, 80, 80), {}},
        {u"图片框1"_s, Kind::PictureBox, {}, QRect(8, 273, 60, 60), {}},
        {u"分组框26"_s, Kind::GroupBox, {}, QRect(87, 251, 216, 96), {}},
    };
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
    ExpectColumns(&window, u"超级列表框1"_s,
                  {{u"ID"_s, 30},
                   {u"编号"_s, 40},
                   {u"名称"_s, 150},
                   {u"等级"_s, 50},
                   {u"识别码"_s, 0},
                   {u"识别码2"_s, 0}});

    // 菜单: a pop-up menu of the window with its four items, never a menu bar.
    auto* menu = window.findChild<QMenu*>(u"菜单"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parent(), &window);
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->text());
    EXPECT_EQ(items, (QStringList{u"刷新"_s, u"查看"_s, u"带走"_s, u"放生"_s}));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(window.MenuItem(u"带走"_s), menu->actions().at(2));
}

TEST(WildBattleWindowLayout, HasEveryComponentOfTheTable) {
    WildBattleWindow window(nullptr);
    ExpectWindow(&window, u"刷野"_s, QSize(278, 216));
    ExpectComponents(
        &window,
        {
            {u"分组框_1"_s, Kind::GroupBox, u"选择战斗野怪"_s, QRect(0, 8, 136, 147), {}},
            {u"组件_列表_野怪"_s, Kind::ItemList, {}, QRect(6, 22, 123, 119), u"分组框_1"_s},
            {u"分组框_2"_s, Kind::GroupBox, u"选择战斗宠物技能"_s, QRect(136, 8, 136, 147), {}},
            {u"组件_列表_技能"_s, Kind::ItemList, {}, QRect(6, 22, 123, 119), u"分组框_2"_s},
            {u"按钮1"_s, Kind::Button, u"开    始"_s, QRect(88, 161, 96, 24), {}},
        });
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
    ExpectSlots(&window, u"组件_高速_代刷"_s,
                {u"火焰喷发-英雄神殿"_s,
                 u"烈焰冲锋-万神殿"_s,
                 u"单瓦双暴-万神殿1"_s,
                 u"单瓦双暴-万神殿2"_s,
                 {}});
}

} // namespace
