// The components that Qt has no direct equivalent of: item lists, picture boxes,
// the cartoon box and the list view in report mode.

#include "ui/controls/cartoon_box.h"
#include "ui/controls/item_list.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace xy::ui;

namespace {

// Encodes a picture of one colour in memory. PNG loses nothing, so the tests can compare the
// pixels shown with the colour given.
QByteArray Png(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ---- item list ------------------------------------------------------------------------------

TEST(ItemList, HasAFixedNumberOfSlotsWithTheBlankLastOneCurrent) {
    ItemList list(5);
    EXPECT_EQ(list.SlotCount(), 5);
    // Slots count from zero, so the last of five is slot 4.
    EXPECT_EQ(list.CurrentSlot(), 4);
    EXPECT_EQ(list.CurrentText(), QString());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.SlotText(i), QString());
}

TEST(ItemList, SetsAndReadsSlotsAndTheCurrentSlot) {
    ItemList list({u"a"_s, u"b"_s, {}});
    list.SetSlotText(1, u"火苗龙"_s);
    EXPECT_EQ(list.SlotText(1), u"火苗龙"_s);
    // The text is checked in the underlying list item as well, since that is what the widget
    // draws.
    EXPECT_EQ(list.item(1)->text(), u"火苗龙"_s);
    list.SetCurrentSlot(1);
    EXPECT_EQ(list.CurrentSlot(), 1);
    EXPECT_EQ(list.CurrentText(), u"火苗龙"_s);
    // A slot may be emptied again.
    list.SetSlotText(1, {});
    // Slot 1 is still the current one, so the current text follows the change of its text without
    // a new selection.
    EXPECT_EQ(list.CurrentText(), QString());
}

// Three slots have the indexes 0 to 2. Writes just past either end, 3 and -1, must neither add a
// slot nor change one, and an impossible current slot leaves the last one, 2, current. Reading
// outside gives an empty text.
TEST(ItemList, IgnoresSlotsOutsideItsCount) {
    ItemList list(3);
    list.SetSlotText(3, u"x"_s);
    list.SetSlotText(-1, u"x"_s);
    list.SetCurrentSlot(7);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.SlotTexts(), QStringList(3, QString()));
    EXPECT_EQ(list.CurrentSlot(), 2);
    EXPECT_EQ(list.SlotText(3), QString());
}

TEST(ItemList, ReportsAClickOnASlotWithItsIndex) {
    ItemList list({u"一"_s, u"二"_s, u"三"_s, {}});
    // The list needs a size and a layout before visualItemRect gives a place to click. That place
    // is in the viewport's coordinates, and the viewport is the widget that takes an item view's
    // mouse events.
    list.resize(120, 119);
    list.show();
    QSignalSpy clicked(&list, &ItemList::slotClicked);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(2)).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(list.CurrentSlot(), 2);
    // A click on the empty last slot is reported too.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(3)).center());
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 3);
    // Setting the current slot from code is no click.
    list.SetCurrentSlot(0);
    // slotClicked stands for the user's action alone; a change made by code is reported through
    // currentSlotChanged, tested below.
    EXPECT_EQ(clicked.count(), 2);
}

// Workers read the feature models (tests/models), never the list: the list reports each new
// current slot, whoever set it, so that its model follows.
TEST(ItemList, ReportsEveryNewCurrentSlot) {
    ItemList list({u"甲"_s, u"乙"_s, {}});
    QSignalSpy changed(&list, &ItemList::currentSlotChanged);
    list.SetCurrentSlot(1);
    // Slot 1 is already current, so this second call must not be reported. The two signals
    // expected below are the first call (1) and the click (0).
    list.SetCurrentSlot(1);
    list.show();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(0)).center());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0);
    EXPECT_EQ(list.CurrentText(), u"甲"_s);
}

// ---- picture box ----------------------------------------------------------------------------

TEST(PictureBox, ShowsAPictureFromPngBytes) {
    PictureBox box;
    box.resize(88, 88);
    EXPECT_FALSE(box.HasPicture());
    box.SetPicture(Png(QSize(20, 10), Qt::red));
    EXPECT_TRUE(box.HasPicture());
    EXPECT_EQ(box.Picture().size(), QSize(20, 10));
    // grab() renders the widget into a pixmap without it being shown on screen. The pixel checked
    // is the middle of the box, 88 / 2 = 44 both ways.
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(44, 44)), QColor(Qt::red)) << "scaled to fit, centred";
}

TEST(PictureBox, EmptyOrUnreadableBytesClearThePicture) {
    PictureBox box;
    box.SetPicture(Png(QSize(4, 4), Qt::blue));
    ASSERT_TRUE(box.HasPicture());
    box.SetPicture(QByteArray());
    EXPECT_FALSE(box.HasPicture());
    // A picture is set again so that the unreadable bytes have something to clear; otherwise the
    // last check would pass even if they were simply ignored.
    box.SetPicture(Png(QSize(4, 4), Qt::blue));
    ASSERT_TRUE(box.HasPicture());
    box.SetPicture(QByteArray("not a picture at all"));
    EXPECT_FALSE(box.HasPicture());
}

// Guards against a box that skips bytes equal to the last ones it was given: after an image has
// replaced the picture, the old bytes count as new. Repeating the same bytes must not keep a
// different picture from being shown afterwards either.
TEST(PictureBox, ShowsANewPictureAfterAnImageAndTheSameBytesAgain) {
    PictureBox box;
    box.resize(40, 40);
    box.show();
    const QByteArray red = Png(QSize(8, 8), Qt::red);
    box.SetPicture(red);
    box.SetPicture(QImage()); // cleared by an image
    box.SetPicture(red);      // the same bytes as before the image: shown again
    ASSERT_TRUE(box.HasPicture());
    box.SetPicture(red);
    box.SetPicture(Png(QSize(8, 8), Qt::green));
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(20, 20)), QColor(Qt::green));
}

// The picture is set while the box is hidden, so whatever the box puts off until it is visible has
// to be done by the time it is drawn.
TEST(PictureBox, AHiddenBoxShowsItsPictureOnceShown) {
    PictureBox box;
    box.resize(40, 40);
    box.SetPicture(Png(QSize(8, 8), Qt::blue));
    box.show();
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(20, 20)), QColor(Qt::blue));
}

// Both borders use the same frame shape, QFrame::Box; the shadow tells them apart, sunken for the
// framed one and plain for the single line.
TEST(PictureBox, HasFramedAndSingleLineBorders) {
    PictureBox box;
    box.SetBorder(PictureBox::Border::Framed);
    EXPECT_EQ(box.border(), PictureBox::Border::Framed);
    EXPECT_EQ(box.frameShape(), QFrame::Box);
    EXPECT_EQ(box.frameShadow(), QFrame::Sunken);
    box.SetBorder(PictureBox::Border::SingleLine);
    EXPECT_EQ(box.border(), PictureBox::Border::SingleLine);
    EXPECT_EQ(box.frameShape(), QFrame::Box);
    EXPECT_EQ(box.frameShadow(), QFrame::Plain);
    EXPECT_EQ(box.lineWidth(), 1);
}

TEST(PictureBox, HasABackgroundColour) {
    PictureBox box;
    box.resize(20, 20);
    box.SetBackgroundColor(QColor(0, 128, 0));
    EXPECT_EQ(box.BackgroundColor(), QColor(0, 128, 0));
    // No picture is set, so the middle pixel shows the background itself.
    EXPECT_EQ(QColor(box.grab().toImage().pixel(10, 10)), QColor(0, 128, 0));
}

TEST(PictureBox, ReportsTheLeftButtonPressedOnly) {
    PictureBox box;
    box.resize(88, 88);
    box.show();
    QSignalSpy pressed(&box, &PictureBox::leftButtonPressed);
    // A full right click comes first, so a box that reported any button would already fail at the
    // zero below.
    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&box, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 0);
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 1) << "on the press, before the release";
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 1);
}

// ---- cartoon box ----------------------------------------------------------------------------

TEST(CartoonBox, DrawsItsLayersAtOneOriginInOrder) {
    CartoonBox box;
    box.resize(296, 270);
    box.AddLayer(Png(QSize(100, 100), Qt::red));
    box.AddLayer(Png(QSize(50, 50), Qt::blue));
    box.AddLayer(QByteArray()); // a failed download: an empty layer keeps its place
    EXPECT_EQ(box.LayerCount(), 3);
    EXPECT_EQ(box.LayerOrigin(1), QPoint(0, 0));
    EXPECT_TRUE(box.Layer(2).isNull());
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(Qt::blue)) << "the later layer on top";
    EXPECT_EQ(QColor(shown.pixel(80, 80)), QColor(Qt::red)) << "the earlier layer below";
    box.ClearLayers();
    EXPECT_EQ(box.LayerCount(), 0);
}

// Compares the box with a reference painted by hand, one layer after the other with QPainter, so
// that however the box combines its layers, the result has to look like plain drawing in order.
TEST(CartoonBox, ShowsLayersAtTheirOwnOriginsAsIfEachWereDrawnInTurn) {
    const auto picture = [](QSize size, QColor color) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    };
    // The translucent layers make the order of drawing visible where they overlap. The origins
    // also make the covered area grow both ways: the first layer spans 10 to 49, the second starts
    // at 0, and the third ends at 79.
    const struct {
        QImage picture;
        QPoint origin;
    } layers[] = {{picture({40, 40}, Qt::red), {10, 10}},
                  {picture({30, 30}, QColor(0, 0, 255, 128)), {0, 0}},   // above and left of it
                  {picture({20, 20}, QColor(0, 255, 0, 200)), {60, 60}}, // below and right
                  {picture({50, 50}, QColor(255, 255, 0, 64)), {5, 5}}}; // within them
    CartoonBox box;
    box.resize(100, 100);
    // The reference starts from the empty box as drawn, so that its background lies under the
    // layers in both images.
    QImage expected = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    {
        // The scope ends the painter before the reference image is read.
        QPainter painter(&expected);
        for (const auto& layer : layers)
            painter.drawImage(layer.origin, layer.picture);
    }
    for (const auto& layer : layers) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        layer.picture.save(&buffer, "PNG");
        EXPECT_TRUE(box.AddReadableLayer(png, layer.origin));
    }
    // Unlike AddLayer, which keeps an empty place for unreadable bytes, this call refuses them and
    // adds nothing, so the count stays at four.
    EXPECT_FALSE(box.AddReadableLayer("not a picture"));
    EXPECT_EQ(box.LayerCount(), 4);
    EXPECT_EQ(box.Layer(2).size(), QSize(20, 20));
    EXPECT_EQ(box.LayerOrigin(2), QPoint(60, 60));
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Blending translucent layers rounds at each step, so small differences are allowed:
            // the three channels together may differ by 3, for example by 1 each. A failed ASSERT
            // also ends the test at the first wrong pixel instead of reporting thousands.
            const QColor a(shown.pixel(x, y));
            const QColor b(expected.pixel(x, y));
            ASSERT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue()),
                      3)
                << x << "," << y;
        }
}

// ---- list view ------------------------------------------------------------------------------

TEST(ListView, HoldsCellsOfHiddenColumns) {
    // A column of width 0 is hidden but still holds its cells, which lets a row carry a code that
    // the user does not see.
    ListView view({{u"被替换的技能"_s, 100}, {u"技能代码"_s, 0}});
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_EQ(view.AddRow({u"猫之手"_s, u"012E"_s}), 0);
    // A row with fewer texts than columns is accepted; the missing cell reads as empty and can be
    // set later.
    EXPECT_EQ(view.AddRow({u"火焰喷发"_s}), 1);
    EXPECT_EQ(view.RowCount(), 2);
    EXPECT_EQ(view.Cell(0, 1), u"012E"_s);
    EXPECT_EQ(view.Cell(1, 1), QString());
    view.SetCell(1, 1, u"01F1"_s);
    EXPECT_EQ(view.Cell(1, 1), u"01F1"_s);
    // A row that does not exist reads as empty too, so an empty text does not prove that the cell
    // is there.
    EXPECT_EQ(view.Cell(5, 0), QString());
    // Adding rows selects none of them; -1 stands for no selection, and clearing the rows returns
    // to it.
    EXPECT_EQ(view.SelectedRow(), -1);
    view.SelectRow(1);
    EXPECT_EQ(view.SelectedRow(), 1);
    view.ClearRows();
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(view.SelectedRow(), -1);
}

TEST(ListView, ReportsDoubleClicksAndTheRightButton) {
    ListView view({{u"ID"_s, 30}, {u"名称"_s, 150}, {u"识别码"_s, 0}});
    view.resize(294, 260);
    view.show();
    view.AddRow({u"1"_s, u"喵喵"_s, u"ABCD"_s});
    view.AddRow({u"2"_s, u"火苗龙"_s, u"EF01"_s});
    // The rows' places are reliable once the window is exposed and its pending events are handled,
    // so the click position is computed after both.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QSignalSpy doubleClicked(&view, &ListView::rowDoubleClicked);
    QSignalSpy rightPressed(&view, &ListView::rightButtonPressed);
    const QPoint row1 = view.visualItemRect(view.topLevelItem(1)).center();
    // What the system sends for a double click: press, release, double click, release.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, row1);
    // The single press before the double click must not add a report of its own; the signal
    // carries the index of the row.
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).toInt(), 1);
    // The button is not released, so the report has to come from the press.
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, row1);
    ASSERT_EQ(rightPressed.count(), 1);
    // The position arrives in screen coordinates, while the event was sent in those of the
    // viewport; hence the conversion.
    EXPECT_EQ(rightPressed.at(0).at(0).toPoint(), view.viewport()->mapToGlobal(row1));
}

} // namespace
