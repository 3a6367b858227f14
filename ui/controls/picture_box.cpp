#include "picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace xy::ui {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    SetBorder(Border::None);
}

bool PictureBox::SetPicture(const QByteArray& imageBytes) {
    SetPicture(imageBytes.isEmpty() ? QImage() : QImage::fromData(imageBytes));
    return HasPicture();
}

void PictureBox::SetPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void PictureBox::ClearPicture() {
    SetPicture(QImage());
}

void PictureBox::SetBorder(Border border) {
    m_border = border;
    switch (border) {
    case Border::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case Border::Framed:
        // Two lines, sunken into a raised one: the framed picture style.
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setLineWidth(1);
        setMidLineWidth(1);
        break;
    case Border::SingleLine:
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setMidLineWidth(0);
        break;
    }
    update();
}

void PictureBox::SetBackgroundColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor PictureBox::BackgroundColor() const {
    return palette().color(QPalette::Window);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    const QRect area = contentsRect();
    const QSize size = m_picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT leftButtonPressed();
    QFrame::mousePressEvent(event);
}

} // namespace xy::ui
