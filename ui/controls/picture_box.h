#pragma once

// The picture box: shows one picture made from image bytes (PNG, or anything else
// Qt's image readers know), scaled to fit and centred; a border style (framed = selected, single
// line = not selected); a background colour; a signal for the left mouse button being pressed.
//
// Pictures may be large (a resource server sends what it has) and the same ones come back after
// every battle: the same bytes again change nothing, a hidden box decodes its bytes only once it
// is shown or asked, and the picture is scaled to the box once per size, not on every paint.

#include <QByteArray>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPixmap>

namespace xy::ui {

class PictureBox : public QFrame {
    Q_OBJECT
public:
    enum class Border { None, Framed, SingleLine };

    explicit PictureBox(QWidget* parent = nullptr);

    // The picture from image bytes. Empty or unreadable bytes clear the box.
    void SetPicture(const QByteArray& imageBytes);
    void SetPicture(const QImage& picture);
    void ClearPicture();
    const QImage& Picture() const;
    bool HasPicture() const { return !Picture().isNull(); }

    void SetBorder(Border border);
    Border border() const { return m_border; }

    void SetBackgroundColor(const QColor& color);
    QColor BackgroundColor() const;

Q_SIGNALS:
    void leftButtonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Decode() const;

    QByteArray m_bytes; // what the picture was made from
    bool m_fromImage = false;
    mutable bool m_decoded = true;
    mutable QImage m_picture;
    // The last picture decoded, kept while the box shows another or none.
    mutable QByteArray m_lastDecodedBytes;
    mutable QImage m_lastDecoded;
    QPixmap m_scaled; // the picture at the size it was last drawn
    qint64 m_scaledFrom = 0;
    Border m_border = Border::None;
};

} // namespace xy::ui
