#include "cartoon_box.h"

#include <QPainter>

namespace xy::ui {

CartoonBox::CartoonBox(QWidget* parent) : QWidget(parent) {}

void CartoonBox::AddLayer(const QByteArray& imageBytes, QPoint origin) {
    AddLayer(imageBytes.isEmpty() ? QImage() : QImage::fromData(imageBytes), origin);
}

void CartoonBox::AddLayer(const QImage& picture, QPoint origin) {
    m_layers.append({picture, origin});
    update();
}

void CartoonBox::ClearLayers() {
    m_layers.clear();
    update();
}

QImage CartoonBox::Layer(int index) const {
    return index >= 0 && index < m_layers.size() ? m_layers.at(index).picture : QImage();
}

QPoint CartoonBox::LayerOrigin(int index) const {
    return index >= 0 && index < m_layers.size() ? m_layers.at(index).origin : QPoint();
}

void CartoonBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const auto& layer : m_layers) {
        if (!layer.picture.isNull())
            painter.drawImage(layer.origin, layer.picture);
    }
}

} // namespace xy::ui
