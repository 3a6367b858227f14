#pragma once

// The cartoon box: a picture area that holds layered pictures, each drawn at its own
// origin (the avatar's layers all at (0, 0)), in the order in which they were added.
//
// The layers are drawn once into one picture as they come, and a layer given as file bytes is
// kept as those bytes only: nine decoded avatar layers of a few hundred kilobytes each would
// otherwise stay in memory for the whole run, and be drawn again on every paint.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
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
    // Adds the layer only when its bytes are a picture; returns whether it did.
    bool AddReadableLayer(const QByteArray& imageBytes, QPoint origin = {});
    void ClearLayers();

    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    // The layer's picture (decoded again when it was given as bytes).
    QImage Layer(int index) const;
    QPoint LayerOrigin(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct LayerEntry {
        QByteArray bytes; // the file, when the layer was given so
        QImage picture;   // the picture, when it was given decoded
        QPoint origin;
    };
    static QImage PictureOf(const LayerEntry& layer);
    void Append(LayerEntry layer, const QImage& picture);
    void DrawOnto(const QImage& picture, QPoint origin);

    QList<LayerEntry> m_layers;
    QImage m_drawn;    // every layer so far, drawn in order
    QRect m_drawnArea; // where m_drawn lies in the box
};

} // namespace xy::ui
