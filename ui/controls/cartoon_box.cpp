/*
 * Keeps the list of layers and, beside it, one picture with all of them already drawn, which is
 * what painting copies to the screen. A new layer is normally drawn on top of that picture; only
 * one that reaches outside it forces a larger picture and a redraw. The public adding methods
 * decode the bytes once and hand both forms to the same private step.
 */
#include "cartoon_box.h"

#include <QPainter>

namespace xy::ui {

CartoonBox::CartoonBox(QWidget* parent) : QWidget(parent) {}

void CartoonBox::AddLayer(const QByteArray& imageBytes, QPoint origin) {
    const QImage picture = imageBytes.isEmpty() ? QImage() : QImage::fromData(imageBytes);
    // Unreadable bytes are dropped but the entry is still added, so LayerCount() grows and later
    // indexes hold.
    Append({picture.isNull() ? QByteArray() : imageBytes, {}, origin}, picture);
}

void CartoonBox::AddLayer(const QImage& picture, QPoint origin) {
    Append({{}, picture, origin}, picture);
}

bool CartoonBox::AddReadableLayer(const QByteArray& imageBytes, QPoint origin) {
    const QImage picture = imageBytes.isEmpty() ? QImage() : QImage::fromData(imageBytes);
    if (picture.isNull())
        return false;
    Append({imageBytes, {}, origin}, picture);
    return true;
}

void CartoonBox::ClearLayers() {
    m_layers.clear();
    m_drawn = QImage();
    m_drawnArea = QRect();
    update();
}

QImage CartoonBox::PictureOf(const LayerEntry& layer) {
    return layer.bytes.isEmpty() ? layer.picture : QImage::fromData(layer.bytes);
}

QImage CartoonBox::Layer(int index) const {
    return index >= 0 && index < m_layers.size() ? PictureOf(m_layers.at(index)) : QImage();
}

QPoint CartoonBox::LayerOrigin(int index) const {
    return index >= 0 && index < m_layers.size() ? m_layers.at(index).origin : QPoint();
}

void CartoonBox::Append(LayerEntry layer, const QImage& picture) {
    m_layers.append(std::move(layer));
    if (picture.isNull())
        return;
    // The entry was moved into the list, so its origin is read from there.
    const QRect area(m_layers.last().origin, picture.size());
    // The first layer always comes here, as the area is still empty. If (0, 0) with 100 × 100 is
    // drawn and a 50 × 50 layer comes at (-10, 5), the area becomes (-10, 0) with 110 × 100.
    if (!m_drawnArea.contains(area)) {
        // A layer beyond what is drawn so far (rare: the avatar's layers share one size): all
        // layers are drawn again into a picture that holds them all.
        m_drawnArea = m_drawnArea.united(area);
        m_drawn = QImage(m_drawnArea.size(), QImage::Format_ARGB32_Premultiplied);
        m_drawn.fill(Qt::transparent);
        // Stops before the newest layer, which is drawn after this block in either case.
        for (qsizetype i = 0; i + 1 < m_layers.size(); ++i) {
            const QImage earlier = PictureOf(m_layers.at(i));
            if (!earlier.isNull())
                DrawOnto(earlier, m_layers.at(i).origin);
        }
    }
    DrawOnto(picture, m_layers.last().origin);
    update();
}

void CartoonBox::DrawOnto(const QImage& picture, QPoint origin) {
    QPainter painter(&m_drawn);
    // Turns box coordinates into picture coordinates: with the area starting at (-10, 0), a layer
    // at (-10, 5) is drawn at (0, 5).
    painter.drawImage(origin - m_drawnArea.topLeft(), picture);
}

void CartoonBox::paintEvent(QPaintEvent*) {
    if (m_drawn.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(m_drawnArea.topLeft(), m_drawn);
}

} // namespace xy::ui
