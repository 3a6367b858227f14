#pragma once

// The windows' side of unattended play (play/unattended_play_controller.h): the entry "选项"
// (Ctrl+O) of the main window's tools menu and the window 选项 it opens, which shows the options
// and the push settings and hands a save and 测试 over to play; the message in the notification
// area when a loop stops by itself; and a closed main window as the program's end.
//
//   OptionsWindowController options(play, windows);
//   options.AddMenuEntry(*mainWindow);

#include "ui/options_window.h"

#include <QObject>
#include <QPointer>

namespace xy::play {
class UnattendedPlayController;
}

namespace xy::ui {
class MainWindow;
class WindowRegistry;
} // namespace xy::ui

namespace xy::controllers {

class OptionsWindowController : public QObject {
    Q_OBJECT
public:
    // Both must outlive this controller.
    OptionsWindowController(play::UnattendedPlayController& play, ui::WindowRegistry& windows,
                            QObject* parent = nullptr);
    ~OptionsWindowController() override;

    void AddMenuEntry(ui::MainWindow& main);
    void OpenWindow();
    ui::OptionsWindow* Window() const { return m_window; }

private:
    void ShowStopped(const QString& why);

    play::UnattendedPlayController& m_play;
    ui::WindowRegistry& m_windows;
    QPointer<ui::OptionsWindow> m_window;
};

} // namespace xy::controllers
