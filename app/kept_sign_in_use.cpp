// The kept sign-in's use in the run's windows: a start with it goes to the main window without
// the sign-in helper, 退出登录 deletes it, and a sign-in that only a person can make ends an
// unattended client instead of waiting for one. What is kept, and when, is
// play::KeptSignInController's.

#include "client_app.h"

#include "app/first_login.h"
#include "app/sign_in_browser.h"
#include "play/kept_sign_in_controller.h"
#include "play/sign_in_wait.h"
#include "play/unattended_play_controller.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/exit_codes.h"
#include "util/gbk.h"

#include <QAction>
#include <QFileInfo>

#include <cstdio>

namespace xy::app {

namespace {

void SayOnStderr(const QString& line) {
    std::fprintf(stderr, "xingye: %s\n", line.toLocal8Bit().constData());
}

} // namespace

bool ClientApp::SignInWithKeptCookies() {
    using Start = play::KeptSignInController::Start;
    const play::KeptSignInController::StartResult result = m_keptSignIn->SignInAtStart();
    if (m_ending || m_windows->SignIn() == nullptr)
        return true; // the program began to end while the web call was out
    switch (result.outcome) {
    case Start::None:
        // Started to play where nobody sits: no window to sign in, a file is waited for. Told to
        // end when a sign-in is needed, the first sign-in still happens in the window, as the
        // desktop session's service has it.
        if (m_options.noSignInWindow && !m_options.exitWhenSignInNeeded)
            return EndWhenNobodyCanSignIn(QStringLiteral("工作文件夹里没有保存的登录"));
        return false;
    case Start::Refused:
    case Start::Expired:
        SayOnStderr(result.line);
        // Nobody can sign in: the window would wait for ever.
        if (m_options.unattended || ui::NobodyToClick()) {
            m_log.AppendLog(GbkFromQString(result.line));
            EndWhenNobodyCanSignIn(result.outcome == Start::Expired
                                       ? QStringLiteral("保存的登录已失效")
                                       : QStringLiteral("保存的登录无法使用"));
            return true;
        }
        m_options.startLines.append(result.line);
        return false;
    case Start::NotNow:
        // The sign-in holds: the main window says the game is closed, as after a sign-in.
        m_options.startLines.append(result.line);
        break;
    case Start::SignedIn:
        break;
    }
    OpenMainWindowSignedIn();
    return true;
}

void ClientApp::OpenMainWindowSignedIn() {
    m_signInDone = true;
    LoadGameData(m_ctx, m_options.folder.root, m_log);
    m_windows->OpenMainWindow(); // its created event connects (with the answer just fetched)
    if (auto* stillOpen = m_windows->SignIn())
        stillOpen->close();
}

void ClientApp::OnWaitedSignIn(bool gameOpen, const QString& line) {
    if (m_ending)
        return;
    if (std::exchange(m_waitingAgain, false)) {
        // The main window is there: the new cookies renew the zone login.
        m_signInDone = true;
        m_unattended->SignedInAgain();
        return;
    }
    if (m_windows->Main() != nullptr || m_windows->SignIn() == nullptr)
        return;
    if (!gameOpen)
        m_options.startLines.append(line);
    OpenMainWindowSignedIn();
}

void ClientApp::ForgetSignIn() {
    QString why;
    bool forgotten = m_keptSignIn->Forget(&why);
    if (m_browser && m_browser->IsRunning()) {
        // The helper's browser may still write its profile while it ends: it goes once more
        // after that.
        connect(m_browser.get(), &SignInBrowser::ended, m_keptSignIn.get(),
                &play::KeptSignInController::ForgetAgainIfForgotten);
        forgotten = forgotten || QFileInfo::exists(m_keptSignIn->FilePath()) == false;
    }
    if (forgotten)
        m_log.AppendLog(GBK("已退出登录：保存的登录已删除，下次启动时需要重新登录"));
    else
        m_log.AppendLog(GbkFromQString(why));
}

void ClientApp::AddSignOutEntry(ui::MainWindow& main) {
    QAction* action = main.AddToolAction(QStringLiteral("退出登录"), QKeySequence());
    connect(action, &QAction::triggered, this, &ClientApp::ForgetSignIn);
}

bool ClientApp::NobodyCanSignIn() const {
    return m_options.unattended || ui::NobodyToClick() || m_options.noSignInWindow;
}

bool ClientApp::EndWhenNobodyCanSignIn(const QString& news) {
    if (!NobodyCanSignIn())
        return false;
    if (!m_options.exitWhenSignInNeeded) {
        // Nobody here can sign in, but a file can be brought: the client waits for one.
        if (m_loggedIn) {
            m_signInDone = false;
            m_keptSignIn->SignInLost();
            m_waitingAgain = true;
        } else if (auto* signIn = m_windows->SignIn()) {
            // Nobody sees the sign-in window while the client waits: its close (an end signal,
            // a quit request) ends the program, as the helper's end would have.
            connect(signIn, &ui::ClientWindow::aboutToBeDestroyed, this, [this] {
                if (m_signInWait->Waiting() && m_windows->Main() == nullptr)
                    EndProgram(0);
            });
        }
        m_signInWait->Begin(news.isEmpty() ? QStringLiteral("网页登录已失效") : news);
        return true;
    }
    if (PlayerNewsSink* sink = m_ctx.news.load(); sink != nullptr && !news.isEmpty())
        sink->Tell({QStringLiteral("sign-in-needed"),
                    {},
                    news + QStringLiteral("，需要有人在登录窗口重新登录")});
    const QString line = QStringLiteral("需要重新登录，但无人值守，程序结束（退出码 %1）")
                             .arg(static_cast<int>(ExitSignInNeeded));
    m_log.AppendLog(GbkFromQString(line));
    SayOnStderr(line);
    EndProgram(ExitSignInNeeded);
    return true;
}

} // namespace xy::app
