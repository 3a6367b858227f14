#pragma once

// The client's look: a font that holds the Chinese captions, and the built-in icon.

#include <QIcon>
#include <QImage>

class QApplication;

namespace xy::ui {

// Sets Qt's classic "Windows" style and, as the application font, the first installed CJK
// family of a preferred list (Windows' own fonts, then the free ones Debian installs), 12 pixels
// (a 9-point font on a Windows desktop). Fontconfig's fallback still covers a system without any.
void ApplyClientLook(QApplication& app);

// The built-in 64 × 64 icon: the window icon and the notification icon.
QImage ClientIconImage();
QIcon ClientIcon();

} // namespace xy::ui
