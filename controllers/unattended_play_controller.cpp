/*
 * Keeps automatic play going while nobody watches, and tells the player when it ends. The options
 * are loaded from a file and handed to each registered loop (stop conditions) and to the
 * reconnector (how to reconnect); saving them in the window writes the file and loads it again.
 * The reconnector's signals drive the rest: the activity text is put aside and restored, loops
 * interrupted by a new sign-in are started again, and when the connection is given up the loops
 * are stopped. Loop stops lead to Notify, which obeys the player's option.
 */
#include "unattended_play_controller.h"

#include "auto/reconnector.h"
#include "session/zone_client.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/notification.h"
#include "ui/options_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include <utility>

namespace xy::controllers {

UnattendedPlayController::UnattendedPlayController(const QString& folder, RunContext& ctx,
                                                   StatusLog& log, ui::WindowRegistry& windows,
                                                   QObject* parent)
    : QObject(parent), m_path(QDir(folder).filePath(PlayOptionsFile::FileName())), m_ctx(ctx),
      m_log(log), m_windows(windows) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &UnattendedPlayController::ProgramEnding);
    // No loop and no reconnector exist yet, so this only fills m_file; AddLoop and Attach hand out
    // the options later.
    Load();
}

UnattendedPlayController::~UnattendedPlayController() {
    // The window's parent is the main window, which may have deleted it already, hence the check.
    if (m_window)
        delete m_window.data();
}

void UnattendedPlayController::Load() {
    QStringList problems;
    m_file = PlayOptionsFile::Load(m_path, &problems);
    // Problems in the file are only logged; whatever Load returned is applied all the same.
    for (const QString& problem : problems)
        m_log.AppendLog(GbkFromQString(problem));
    Apply();
}

// Reaches loops that are already registered, so changed options take effect without registering
// them again.
void UnattendedPlayController::Apply() {
    for (const Loop& loop : m_loops)
        loop.runner->SetStopConditions(Options().stop, &m_log);
    if (m_reconnector)
        m_reconnector->SetOptions(Options().reconnect);
}

// Keeps a pointer to the runner, which must therefore outlive this controller. An empty restart is
// allowed: such a loop is never resumed after a sign-in.
void UnattendedPlayController::AddLoop(LoopRunner& runner, std::function<void()> restart) {
    m_loops.push_back({&runner, std::move(restart)});
    runner.SetStopConditions(Options().stop, &m_log);
    connect(&runner, &LoopRunner::loopStopped, this, [this, &runner] { OnLoopStopped(runner); });
}

void UnattendedPlayController::Attach(ZoneClient& zone, ShellActions& shell,
                                      const Text& webApiHost) {
    m_reconnector = std::make_unique<Reconnector>(zone, m_ctx, m_log, shell, webApiHost);
    m_reconnector->SetOptions(Options().reconnect);
    connect(m_reconnector.get(), &Reconnector::connectionGone, this,
            &UnattendedPlayController::OnConnectionGone);
    // Before the loops are stopped: the ones running now go on after the sign-in.
    connect(m_reconnector.get(), &Reconnector::signInNeeded, this, [this] {
        // Sets the mark for every loop, so one left from an earlier sign-in is overwritten. A loop
        // with a restart function that is running gets true; an idle one, or one without the
        // function, gets false.
        for (Loop& loop : m_loops)
            loop.resume = loop.restart && loop.runner->Running();
        Q_EMIT signInNeeded();
    });
    connect(m_reconnector.get(), &Reconnector::reconnecting, this, [this] {
        if (ui::MainWindow* main = m_windows.Main()) {
            // Must be read before ShowActivity overwrites the label; the reconnected handler puts
            // it back.
            m_activityBeforeLoss = main->ActivityLabel()->text();
            main->ShowActivity(QStringLiteral("正在重新连接...."));
        }
    });
    connect(m_reconnector.get(), &Reconnector::reconnected, this, [this] {
        // The loops that waited go on: 当前状态 says so again.
        if (ui::MainWindow* main = m_windows.Main();
            main != nullptr && !m_activityBeforeLoss.isEmpty())
            main->ShowActivity(m_activityBeforeLoss);
        // Cleared without a main window too, so an old text cannot come back after a later loss.
        m_activityBeforeLoss.clear();
        for (Loop& loop : m_loops)
            if (std::exchange(loop.resume, false) && !loop.runner->Active())
                loop.restart();
    });
}

void UnattendedPlayController::AddMenuEntry(ui::MainWindow& main) {
    QAction* action =
        main.AddToolAction(QStringLiteral("选项"), QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(action, &QAction::triggered, this, &UnattendedPlayController::OpenWindow);
    // The player closes the main window: the program ends, and the closed connection with it is
    // no loss to make good.
    connect(&main, &ui::ClientWindow::aboutToBeDestroyed, this,
            &UnattendedPlayController::ProgramEnding);
}

// Can run twice, at the main window's end and at the program's, and also before Attach, when there
// is no reconnector to tell.
void UnattendedPlayController::ProgramEnding() {
    if (m_reconnector)
        m_reconnector->ProgramEnding();
}

void UnattendedPlayController::OpenWindow() {
    if (!m_window) {
        m_window = new ui::OptionsWindow(m_windows.Main());
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &ui::OptionsWindow::saved, this,
                [this](const PlayOptions& options) { Save(options); });
    }
    // Also done for a window that is already open: it shows the saved options again.
    m_window->SetOptions(Options());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool UnattendedPlayController::Save(const PlayOptions& options) {
    // Changes a copy, so a failed write leaves m_file and the options in force untouched.
    PlayOptionsFile changed = m_file;
    changed.SetOptions(options);
    QString reason;
    if (!changed.Save(m_path, &reason)) {
        ui::ShowMessage(
            QStringLiteral("选项保存失败：%1\n%2").arg(QDir::toNativeSeparators(m_path), reason));
        return false;
    }
    // Read back from the file, so the loops and the reconnector run with what was really stored.
    Load();
    return true;
}

// For loops without a LoopRunner. The function must stop its loop and return true only if there
// was something to stop, because true brings a notification.
void UnattendedPlayController::AddOtherLoop(std::function<bool()> stop) {
    m_otherLoops.push_back(std::move(stop));
}

void UnattendedPlayController::SignedInAgain() {
    if (m_reconnector)
        m_reconnector->SignedIn();
}

void UnattendedPlayController::OnConnectionGone(const QString& why) {
    // Nothing waits for the connection any more; the loops stopped below say so too.
    m_activityBeforeLoss.clear();
    if (ui::MainWindow* main = m_windows.Main())
        main->ShowActivity(QStringLiteral("等待用户操作...."));
    // These loops report their end through loopStopped, so OnLoopStopped does the notifying, with
    // why as the reason.
    for (const Loop& loop : m_loops)
        loop.runner->StopFor(LoopStopCause::Connection, why);
    // These have no such signal and are notified here, once for each function that returns true.
    for (const auto& stop : m_otherLoops)
        if (stop())
            Notify(why);
}

void UnattendedPlayController::OnLoopStopped(LoopRunner& runner) {
    // The signal carries no cause, so it is read from the runner, which must have set it before
    // emitting.
    switch (runner.LastStopCause()) {
    case LoopStopCause::Player:
        // The player stopped the loop and needs no notice.
        return;
    case LoopStopCause::Loop:
        // Only the over-use notice: a choice without codes stops at the start click.
        if (m_ctx.automation.suspended.load() != 0)
            Notify(QStringLiteral("账号使用过度"));
        return;
    case LoopStopCause::Condition:
    case LoopStopCause::Connection:
        // Both causes leave their text in the runner: the condition that was met, or the reason
        // given to StopFor.
        Notify(runner.LastStopReason());
        return;
    }
}

void UnattendedPlayController::Notify(const QString& why) {
    // Read at each call, so switching notifications off works from the next stop on.
    if (!Options().notify)
        return;
    ui::MainWindow* main = m_windows.Main();
    // Without a main window the notification is still shown, with a null icon.
    ui::ShowNotification(QStringLiteral("挂机已停止"), why,
                         main != nullptr ? main->NotificationIcon() : nullptr);
}

} // namespace xy::controllers
