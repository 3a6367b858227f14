#include "fitting_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace xy::ui {

FittingLabel::FittingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QFont FittingLabel::FittedFont() const {
    QFont fitted = font();
    const int width = contentsRect().width() - 2 * margin();
    if (text().isEmpty() || QFontMetrics(fitted).horizontalAdvance(text()) <= width)
        return fitted;
    int pixels = fitted.pixelSize() > 0 ? fitted.pixelSize() : QFontMetrics(fitted).height();
    while (pixels > kSmallestPixelSize) {
        --pixels;
        fitted.setPixelSize(pixels);
        if (QFontMetrics(fitted).horizontalAdvance(text()) <= width)
            break;
    }
    return fitted;
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    const QFont fitted = FittedFont();
    if (fitted == font() || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(fitted);
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, box, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
}

} // namespace xy::ui
