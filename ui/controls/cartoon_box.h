#pragma once

// The cartoon box: a picture area that holds layered pictures, each drawn at its own
// origin (the avatar's layers all at (0, 0)), in the order in which they were added.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

namespace xy::ui {

class CartoonBox : public QWidget {
    Q_OBJECT
public:
    explicit CartoonBox(QWidget* parent = nullptr);

    // Adds a layer on top of the others. Unreadable or empty bytes add an empty layer, which
    // draws nothing but keeps its place in the order.
    void AddLayer(const QByteArray& imageBytes, QPoint origin = {});
    void AddLayer(const QImage& picture, QPoint origin = {});
    void ClearLayers();

    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    QImage Layer(int index) const;
    QPoint LayerOrigin(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct LayerEntry {
        QImage picture;
        QPoint origin;
    };
    QList<LayerEntry> m_layers;
};

} // namespace xy::ui
