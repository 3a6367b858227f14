#pragma once

// The sign-in window: two frames, the embedded browser 超文本浏览框1 and the label
// 标签1 under it, which shows once the browser is hidden. It keeps no position.

#include "client_window.h"

class QGroupBox;
class QLabel;
class QWebEngineView;

namespace xy::ui {

class SignInWindow : public ClientWindow {
    Q_OBJECT
public:
    // Without withBrowser the window is built without 超文本浏览框1 (layout tests, screenshots
    // of the label); the browser can be added later with CreateBrowser().
    explicit SignInWindow(const QString& caption, bool withBrowser = true,
                          QWidget* parent = nullptr);

    // Creates 超文本浏览框1 when it does not exist yet; returns it.
    QWebEngineView* CreateBrowser();
    QWebEngineView* Browser() const { return m_browser; }
    QLabel* SigningInLabel() const { return m_label; }

private:
    QGroupBox* m_browserFrame = nullptr;
    QLabel* m_label = nullptr;
    QWebEngineView* m_browser = nullptr;
};

} // namespace xy::ui
