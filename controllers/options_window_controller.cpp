/*
 * Puts a window on unattended play without holding any settings itself. Each opening fills the
 * window from the play controller, and its saved and testRequested signals carry the player's
 * input back there. The window is created on demand and deletes itself when closed, so the
 * QPointer m_window tells whether one exists. Stops reported by play take the other direction and
 * become notifications.
 */
#include "options_window_controller.h"

#include "play/push_controller.h"
#include "play/unattended_play_controller.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/notification.h"
#include "ui/options_window.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QDir>

namespace xy::controllers {

OptionsWindowController::OptionsWindowController(play::UnattendedPlayController& play,
                                                 ui::WindowRegistry& windows, QObject* parent)
    : QObject(parent), m_play(play), m_windows(windows) {
    connect(&m_play, &play::UnattendedPlayController::stoppedByItself, this,
            &OptionsWindowController::ShowStopped);
}

OptionsWindowController::~OptionsWindowController() {
    // The window is a child of the main window and may already have gone with it or by closing;
    // the QPointer is then null, which rules out a second delete.
    if (m_window)
        delete m_window.data();
}

void OptionsWindowController::AddMenuEntry(ui::MainWindow& main) {
    QAction* action =
        main.AddToolAction(QStringLiteral("选项"), QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(action, &QAction::triggered, this, &OptionsWindowController::OpenWindow);
    // The player closes the main window: the program ends, and the closed connection with it is
    // no loss to make good.
    connect(&main, &ui::ClientWindow::aboutToBeDestroyed, &m_play,
            &play::UnattendedPlayController::ProgramEnding);
}

void OptionsWindowController::OpenWindow() {
    // Connections are made only along with a new window; repeating them for an open one would run
    // a save twice per click.
    if (!m_window) {
        m_window = new ui::OptionsWindow(m_windows.Main());
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &ui::OptionsWindow::saved, this,
                [this](const PlayOptions& options, const push::PushSettings& push) {
                    QString failure;
                    // Without a push controller the window was never given push settings, so what
                    // it returns for them is not passed on to be saved.
                    const bool saved = m_play.Push() != nullptr
                                           ? m_play.Save(options, push, &failure)
                                           : m_play.Save(options, std::nullopt, &failure);
                    if (!saved)
                        ui::ShowMessage(QStringLiteral("选项保存失败：%1\n%2")
                                            .arg(QDir::toNativeSeparators(m_play.Path()), failure));
                });
        connect(m_window, &ui::OptionsWindow::testRequested, this,
                [this](const push::PushChannel& channel) {
                    play::PushController* push = m_play.Push();
                    if (push == nullptr)
                        return;
                    // The answer may come after the window was closed, or after another was
                    // opened. The copied QPointer refers to the window that asked, and the id is
                    // copied because channel is only a reference.
                    QPointer<ui::OptionsWindow> window = m_window;
                    push->Test(channel, [window, id = channel.id](const QString& answer) {
                        if (window)
                            window->ShowTestAnswer(id, answer);
                    });
                });
    }
    // Done for an open window too, so choosing the entry again hands it the current options.
    m_window->SetOptions(m_play.Options());
    if (play::PushController* push = m_play.Push())
        m_window->SetPushSettings(push->Settings());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OptionsWindowController::ShowStopped(const QString& why) {
    ui::MainWindow* main = m_windows.Main();
    ui::ShowNotification(QStringLiteral("挂机已停止"), why,
                         main != nullptr ? main->NotificationIcon() : nullptr);
}

} // namespace xy::controllers
