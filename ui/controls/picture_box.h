#pragma once

// The picture box: shows one picture made from image bytes (PNG, or anything else
// Qt's image readers know), scaled to fit and centred; a border style (framed = selected, single
// line = not selected); a background colour; a signal for the left mouse button being pressed.

#include <QByteArray>
#include <QColor>
#include <QFrame>
#include <QImage>

namespace xy::ui {

class PictureBox : public QFrame {
    Q_OBJECT
public:
    enum class Border { None, Framed, SingleLine };

    explicit PictureBox(QWidget* parent = nullptr);

    // The picture from image bytes. Empty or unreadable bytes clear the box; the result says
    // whether a picture is shown.
    bool SetPicture(const QByteArray& imageBytes);
    void SetPicture(const QImage& picture);
    void ClearPicture();
    const QImage& Picture() const { return m_picture; }
    bool HasPicture() const { return !m_picture.isNull(); }

    void SetBorder(Border border);
    Border border() const { return m_border; }

    void SetBackgroundColor(const QColor& color);
    QColor BackgroundColor() const;

Q_SIGNALS:
    void leftButtonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    Border m_border = Border::None;
};

} // namespace xy::ui
