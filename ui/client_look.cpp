#include "client_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStringList>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace xy::ui {
namespace {

QStringList PreferredFamilies() {
    return {u"Microsoft YaHei"_s,     u"SimSun"_s,        u"WenQuanYi Micro Hei"_s,
            u"Noto Sans CJK SC"_s,    u"Noto Sans SC"_s,  u"Source Han Sans SC"_s,
            u"Droid Sans Fallback"_s, u"AR PL UMing CN"_s};
}

// Windows draws the frame of a group box without a caption where the caption's middle would be,
// half a line below its top edge: boxes placed a few pixels above their window's top (the main
// window's right-hand panel) still show their top line. Qt draws it at the very top.
class ClientStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && part == SC_GroupBoxFrame) {
            const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
            if (box != nullptr && box->text.isEmpty() && !(box->subControls & SC_GroupBoxCheckBox))
                rect.setTop(rect.top() + option->fontMetrics.height() / 2);
        }
        return rect;
    }
};

} // namespace

void ApplyClientLook(QApplication& app) {
    // The classic desktop look: group box captions on the frame line.
    if (QStyleFactory::keys().contains(u"Windows"_s, Qt::CaseInsensitive))
        QApplication::setStyle(new ClientStyle(QStyleFactory::create(u"Windows"_s)));
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString& family : PreferredFamilies()) {
        if (installed.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    QFont font = app.font();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(12);
    app.setFont(font);
    app.setWindowIcon(ClientIcon());
}

QImage ClientIconImage() {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 64);
    sky.setColorAt(0, QColor(0x2a, 0x6f, 0xdb));
    sky.setColorAt(1, QColor(0x12, 0x2e, 0x7a));
    painter.setBrush(sky);
    painter.setPen(QPen(QColor(0x0b, 0x1d, 0x4f), 2));
    // The outline is 2 wide and centred on the edge, so a rectangle from 1 to 63 fills the image
    // from 0 to 64 without being cut off.
    painter.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);

    // A five-pointed star: 星 of 星野.
    QPainterPath star;
    const QPointF centre(32, 33);
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? 24.0 : 10.0;
        // Starts straight up, as y grows downwards, and turns 36 degrees a step, with even points
        // on the outer radius and odd ones on the inner. Point 0 is (32, 9), point 1 about (37.9,
        // 24.9).
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.setBrush(QColor(0xff, 0xd5, 0x3d));
    painter.setPen(QPen(QColor(0xc8, 0x8a, 0x00), 1.5));
    painter.drawPath(star);
    return image;
}

QIcon ClientIcon() {
    // A QPixmap needs a running GUI application, so call this only once one exists;
    // ClientIconImage() has no such need.
    return QIcon(QPixmap::fromImage(ClientIconImage()));
}

} // namespace xy::ui
