#pragma once

// The fast levelling window "急速刷级[选择]": the four methods, the start button and
// the button 说明. It reports the chosen method and shows the run state its controller hands it:
// while a method runs (按钮1 reads "停   止") a close request hides the window instead of
// closing it. It keeps no position.

#include "client_window.h"

class QPushButton;

namespace xy::ui {

class ItemList;

class FastLevellingWindow : public ClientWindow {
    Q_OBJECT
public:
    explicit FastLevellingWindow(QWidget* parent = nullptr);

    ItemList* MethodList() const { return m_methods; }   // 组件_高速_代刷
    QPushButton* StartButton() const { return m_start; } // 按钮1
    QPushButton* HelpButton() const { return m_help; }   // 按钮2 "说明"

    // The model's method shown as the chosen item (after a click, or a start made without one).
    void ShowMethod(int index);
    // Running: the stop caption, and a close request hides the window; else the start caption.
    // The designed caption stays until the first run.
    void SetRunning(bool running);

Q_SIGNALS:
    void methodChosen(int index);
    // The button 按钮1: start or stop.
    void startClicked();
    // The button 按钮2 "说明".
    void helpClicked();

protected:
    bool CloseRequested() override;

private:
    ItemList* m_methods = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_help = nullptr;
    bool m_running = false;
};

} // namespace xy::ui
