// The kept sign-in of the working folder: a start with it goes to the main window without the
// sign-in helper, every sign-in and every change of the cookies renews it, 退出登录 and the option
// 记住登录 turned off delete it, and a sign-in that only a person can make ends an unattended
// client instead of waiting for one.

#include "client_app.h"

#include "app/end_program.h"
#include "app/sign_in_browser.h"
#include "play/unattended_play_controller.h"
#include "game/reference_data.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "web/kept_sign_in.h"
#include "web/zone_login.h"

#include <QAction>
#include <QFileInfo>

#include <cstdio>

namespace xy::app {

namespace {

// The cookies may change with any web answer (the zone login, an award call); a look this often
// keeps the file current without a read of the jar on every request.
constexpr int kRenewEveryMs = 60 * 1000;

} // namespace

bool ClientApp::RememberSignIn() const {
    return m_unattended->Options().rememberSignIn;
}

bool ClientApp::SignInWithKeptCookies() {
    if (!RememberSignIn()) {
        // Nothing is kept while the option is off, not even from an earlier run.
        m_keptSignIn->Forget();
        return false;
    }
    QString why;
    const KeptSignIn::Restored restored = m_keptSignIn->Restore(&why);
    if (restored == KeptSignIn::Restored::Refused) {
        m_options.startLines.append(why);
        std::fprintf(stderr, "xingye: %s\n", why.toLocal8Bit().constData());
    }
    m_ctx.packetLog.SetSecretTexts(m_keptSignIn->Values());
    if (restored != KeptSignIn::Restored::Yes)
        return false;
    LoginValues values = FetchZoneLogin(m_options.services.webApiHost.toStdString());
    if (m_ending || m_windows->SignIn() == nullptr)
        return true; // the program began to end while the web call was out
    if (values.loginKey.empty()) {
        m_options.startLines.append(QStringLiteral("保存的登录已失效，请在登录窗口重新登录"));
        return false;
    }
    m_keptLogin = std::move(values);
    m_keptSignInUsed = true;
    m_signInDone = true;
    const std::filesystem::path workFolder = m_options.folder.root.toStdString();
    bool referenceFileRejected = false;
    m_ctx.reference.LoadReferenceData(ReferenceText(workFolder, &referenceFileRejected));
    if (referenceFileRejected)
        m_log.AppendLog(GBK("工作文件夹中的 refdata.txt 不是游戏数据，已改用内置数据"));
    m_ctx.reference.SetExperienceTable(ExperienceTable(workFolder));
    m_log.AppendLog(GBK("已使用保存的登录"));
    m_windows->OpenMainWindow(); // its created event connects with the key just fetched
    if (auto* stillOpen = m_windows->SignIn())
        stillOpen->close();
    return true;
}

void ClientApp::RenewKeptSignIn() {
    if (m_signInForgotten || !m_signInDone || !RememberSignIn())
        return;
    QString why;
    if (!m_keptSignIn->Renew(&why)) {
        // Said once: the next renewal tries again in silence.
        if (!std::exchange(m_keptSignInFailed, true))
            m_log.AppendLog(GbkFromQString(why));
    } else {
        m_keptSignInFailed = false;
    }
    m_ctx.packetLog.SetSecretTexts(m_keptSignIn->Values());
    if (m_keptSignInTimer == nullptr) {
        m_keptSignInTimer = new QTimer(this);
        connect(m_keptSignInTimer, &QTimer::timeout, this, &ClientApp::RenewKeptSignIn);
        m_keptSignInTimer->start(kRenewEveryMs);
    }
}

void ClientApp::OnPlayOptionsApplied() {
    if (RememberSignIn()) {
        RenewKeptSignIn();
        return;
    }
    if (m_keptSignIn->Forget())
        return;
    m_log.AppendLog(GBK("无法删除保存的登录"));
}

void ClientApp::ForgetSignIn() {
    m_signInForgotten = true;
    QString why;
    bool forgotten = m_keptSignIn->Forget(&why);
    if (m_browser && m_browser->IsRunning()) {
        // The helper's browser may still write its profile while it ends: it goes once more
        // after that.
        connect(m_browser.get(), &SignInBrowser::ended, this, [this] {
            if (m_signInForgotten)
                m_keptSignIn->Forget();
        });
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

bool ClientApp::EndWhenNobodyCanSignIn() {
    if (!m_options.unattended && !ui::NobodyToClick())
        return false;
    const QString why = QStringLiteral("需要重新登录，但无人值守，程序结束（退出码 %1）")
                            .arg(static_cast<int>(ExitSignInNeeded));
    m_log.AppendLog(GbkFromQString(why));
    std::fprintf(stderr, "xingye: %s\n", why.toLocal8Bit().constData());
    EndProgram(ExitSignInNeeded);
    return true;
}

} // namespace xy::app
