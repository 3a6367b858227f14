#pragma once

// The sign-in window: two frames, the embedded browser 超文本浏览框1 and the label 标签1 under
// it, which shows once the browser is hidden. It keeps no position. The browser itself is placed
// by the sign-in helper, the one program that carries a browser engine; in the client the window
// is the stand-in that carries the caption, size, opacity, position and the window's events
// while the helper shows it.

#include "client_window.h"

class QGroupBox;
class QLabel;

namespace xy::ui {

class SignInWindow : public ClientWindow {
    Q_OBJECT
public:
    explicit SignInWindow(const QString& caption, QWidget* parent = nullptr);

    // Places browser as 超文本浏览框1, over the label; the window takes it over.
    void PlaceBrowser(QWidget* browser);
    QWidget* Browser() const { return m_browser; }
    QLabel* SigningInLabel() const { return m_label; }

private:
    QGroupBox* m_browserFrame = nullptr;
    QLabel* m_label = nullptr;
    QWidget* m_browser = nullptr;
};

} // namespace xy::ui
