/*
 * Compares live Qt widgets with rows of expected values and reports every mismatch as a Google
 * Test failure. A table goes through ExpectComponents row by row to ExpectComponent, which finds
 * the widget by its object name and then checks class, caption, geometry and parent. The checks
 * for slots and columns fetch their control with Named, while ExpectWindow looks at the top-level
 * window alone. They share no state, but they expect the window as it was built, so they belong
 * before a test moves it or selects anything.
 */
#pragma once

// Checks of a window's named components against its design table, read from the widgets.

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

namespace xy::ui::layout_test {

using namespace Qt::StringLiterals;

// The enumerator values index the name table in KindName, so a new kind needs its name at the same
// place there and a case in IsKind.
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

inline const char* KindName(Kind kind) {
    static const char* names[] = {"group box", "label",       "button",       "picture box",
                                  "radio box", "edit box",    "progress bar", "list view",
                                  "item list", "cartoon box", "HTML viewer"};
    return names[static_cast<int>(kind)];
}

// qobject_cast yields null for a null widget or an unrelated class, and the pointer then converts
// to false. A subclass of the expected class passes.
inline bool IsKind(QWidget* widget, Kind kind) {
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
    // Reached only by a value outside the enumerators, since each of them returns above.
    return false;
}

// The caption a component shows, for the kinds that have one.
inline QString TextOf(QWidget* widget) {
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    // QAbstractButton covers both push buttons and radio boxes.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    // Kinds without a caption give a null string, which Qt treats as equal to an empty one, so
    // their rows leave the text as {}.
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
inline void ExpectComponent(QWidget* window, const Component& c) {
    SCOPED_TRACE(c.name.toStdString());
    // The search is recursive, so a second widget of the same name is found even when it sits in
    // another group box.
    const auto found = window->findChildren<QWidget*>(c.name);
    // A failed ASSERT leaves only this function, so ExpectComponents still goes on to the next
    // row.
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
        // The parent must lie in this same top-level window, not be a separate window of its own.
        EXPECT_EQ(parent->window(), window);
    }
}

inline void ExpectComponents(QWidget* window, const std::vector<Component>& table) {
    for (const auto& component : table)
        ExpectComponent(window, component);
}

// The function returns a value, so it cannot use ASSERT. It records a failure and returns null,
// and callers must check before they use the pointer.
template <typename T> T* Named(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

inline void ExpectSlots(QWidget* window, const QString& name, const QStringList& texts) {
    SCOPED_TRACE(name.toStdString());
    auto* list = Named<ItemList>(window, name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SlotCount(), texts.size());
    EXPECT_EQ(list->SlotTexts(), texts);
    // The slot interface and the widget's own row count must agree.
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

inline void ExpectColumns(QWidget* window, const QString& name,
                          const std::vector<Column>& columns) {
    SCOPED_TRACE(name.toStdString());
    auto* view = Named<ListView>(window, name);
    ASSERT_NE(view, nullptr);
    // This must stop the check on a mismatch, because the loop indexes the expected columns with
    // the view's count.
    ASSERT_EQ(view->columnCount(), static_cast<int>(columns.size()));
    EXPECT_FALSE(view->rootIsDecorated()) << "report mode: rows, no tree";
    EXPECT_FALSE(view->isHeaderHidden());
    for (int i = 0; i < view->columnCount(); ++i) {
        EXPECT_EQ(view->headerItem()->text(i), columns[i].header);
        EXPECT_EQ(view->isColumnHidden(i), columns[i].width == 0) << "column " << i;
        // A hidden column is only checked for being hidden, as Qt reports width 0 for it.
        if (columns[i].width > 0) {
            EXPECT_EQ(view->columnWidth(i), columns[i].width) << "column " << i;
        }
    }
}

inline void ExpectWindow(ClientWindow* window, const QString& caption, QSize size) {
    EXPECT_EQ(window->windowTitle(), caption);
    // size() leaves out the window frame, while pos() below includes it.
    EXPECT_EQ(window->size(), size);
    EXPECT_TRUE(window->isWindow());
    // Designed at left 50, top 50.
    EXPECT_EQ(window->pos(), QPoint(50, 50));
}

} // namespace xy::ui::layout_test
