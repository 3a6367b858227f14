#include "picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace xy::ui {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    SetBorder(Border::None);
}

namespace {

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

void PictureBox::SetPicture(const QByteArray& imageBytes) {
    if (!m_fromImage && SameBytes(imageBytes, m_bytes))
        return;
    m_fromImage = false;
    m_bytes = imageBytes;
    if (!imageBytes.isEmpty() && SameBytes(imageBytes, m_lastDecodedBytes)) {
        // Cleared and given the same picture again (a new list before its pictures came).
        m_picture = m_lastDecoded;
        m_decoded = true;
    } else {
        m_picture = QImage();
        m_decoded = false;
        if (isVisible())
            Decode();
    }
    update();
}

void PictureBox::SetPicture(const QImage& picture) {
    m_bytes.clear();
    m_fromImage = true;
    m_decoded = true;
    m_picture = picture;
    update();
}

const QImage& PictureBox::Picture() const {
    Decode();
    return m_picture;
}

void PictureBox::Decode() const {
    if (m_decoded)
        return;
    m_decoded = true;
    m_picture = m_bytes.isEmpty() ? QImage() : QImage::fromData(m_bytes);
    if (!m_picture.isNull()) {
        m_lastDecodedBytes = m_bytes;
        m_lastDecoded = m_picture;
    }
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
    const QImage& picture = Picture();
    if (picture.isNull())
        return;
    const QRect area = contentsRect();
    const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    if (size.isEmpty())
        return;
    if (m_scaled.size() != size || m_scaledFrom != picture.cacheKey()) {
        m_scaled = QPixmap::fromImage(
            picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaledFrom = picture.cacheKey();
    }
    QRect target(QPoint(), size);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.drawPixmap(target, m_scaled);
}

void PictureBox::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    Decode();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT leftButtonPressed();
    QFrame::mousePressEvent(event);
}

} // namespace xy::ui
