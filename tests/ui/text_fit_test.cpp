// With the client's own look (its font and size on this system), every text of the windows' fixed
// boxes is read whole: captions of buttons and group boxes, the item lists' slots, and labels,
// which draw a text too wide for their box in a smaller size of the font rather than cut it.

#include "ui/client_look.h"
#include "ui/controls/fitting_label.h"
#include "ui/controls/item_list.h"
#include "ui/main_window.h"
#include "ui/pet_bag_window.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace xy::ui;

namespace {

// The client's look for the test's length; the suite's own afterwards.
class ClientLook {
public:
    ClientLook() : m_font(QApplication::font()), m_style(QApplication::style()->name()) {
        ApplyClientLook(*qApp);
    }
    ~ClientLook() {
        QApplication::setStyle(m_style);
        QApplication::setFont(m_font);
    }

private:
    QFont m_font;
    QString m_style;
};

// The texts of the window's fixed boxes that do not fit, one line each.
QStringList CutTexts(QWidget* window) {
    QStringList cut;
    for (auto* button : window->findChildren<QPushButton*>()) {
        const int needs = button->fontMetrics().horizontalAdvance(button->text()) + 4;
        if (!button->text().isEmpty() && needs > button->width())
            cut << u"button %1 \"%2\": %3 > %4"_s.arg(button->objectName(), button->text())
                       .arg(needs)
                       .arg(button->width());
    }
    for (auto* box : window->findChildren<QGroupBox*>()) {
        const int needs = box->fontMetrics().horizontalAdvance(box->title()) + 12;
        if (!box->title().isEmpty() && needs > box->width())
            cut << u"group box %1 \"%2\": %3 > %4"_s.arg(box->objectName(), box->title())
                       .arg(needs)
                       .arg(box->width());
    }
    for (auto* label : window->findChildren<FittingLabel*>()) {
        const int needs = QFontMetrics(label->FittedFont()).horizontalAdvance(label->text());
        if (needs > label->contentsRect().width())
            cut << u"label %1 \"%2\": %3 > %4"_s.arg(label->objectName(), label->text())
                       .arg(needs)
                       .arg(label->contentsRect().width());
    }
    for (auto* list : window->findChildren<ItemList*>()) {
        for (const QString& text : list->SlotTexts()) {
            const int needs = list->fontMetrics().horizontalAdvance(text) + 6;
            if (needs > list->viewport()->width())
                cut << u"slot of %1 \"%2\": %3 > %4"_s.arg(list->objectName(), text)
                           .arg(needs)
                           .arg(list->viewport()->width());
        }
    }
    return cut;
}

TEST(TextFit, EveryWindowHoldsItsTextsInTheClientsFont) {
    const ClientLook look;
    WindowRegistry windows({u"星野王国挂机助手"_s, nullptr, false});
    std::vector<QWidget*> opened;
    opened.push_back(windows.OpenSignInWindow());
    opened.push_back(windows.OpenMainWindow());
    for (WindowKind kind :
         {WindowKind::Map, WindowKind::PetBag, WindowKind::Credit, WindowKind::Warehouse,
          WindowKind::WildBattle, WindowKind::FastLevelling})
        opened.push_back(windows.Open(kind));
    for (QWidget* window : opened) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(CutTexts(window), QStringList());
    }
}

TEST(TextFit, TheLongestPetNameUnderABagSlotIsReadWhole) {
    const ClientLook look;
    WindowRegistry windows({u"星野王国挂机助手"_s, nullptr, false});
    auto* bag = static_cast<PetBagWindow*>(windows.Open(WindowKind::PetBag));
    auto* name = bag->findChild<FittingLabel*>(u"宠物昵称_6"_s);
    ASSERT_NE(name, nullptr);
    // The reference data's name of species 988, as the game writes it.
    name->setText(u"彩蛋豆[989彩蛋胖胖"_s);
    EXPECT_LE(QFontMetrics(name->FittedFont()).horizontalAdvance(name->text()),
              name->contentsRect().width());
    EXPECT_GE(name->FittedFont().pixelSize(), FittingLabel::kSmallestPixelSize);
    EXPECT_EQ(CutTexts(bag), QStringList());
}

} // namespace
