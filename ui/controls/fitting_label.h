#pragma once

// A label of the window definitions, whose box has a fixed size: a text that is wider than the
// box at the window font is drawn in a smaller size of the same font, so that it is read whole
// (a pet's long name under its slot, for one) instead of being cut at both ends.

#include <QLabel>

namespace xy::ui {

class FittingLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittingLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The font the text is drawn in: the label's own, or a smaller size of it that holds the text.
    QFont FittedFont() const;

    // Below this the text would no longer be read: it is cut instead.
    static constexpr int kSmallestPixelSize = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace xy::ui
