// Start-up: what the sign-in window's created event prepares before the player signs in.

#include "client_app.h"

#include "app/update_check.h"
#include "ui/message_box.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "web/plain_download.h"

#include <QDesktopServices>
#include <QUrl>

namespace xy::app {

namespace {

constexpr double kSignInOpacity = 230.0 / 255.0;

void OpenInDefaultBrowser(const QString& address) {
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

} // namespace

void ClientApp::OnSignInWindowCreated() {
    ui::SignInWindow* signIn = m_windows->SignIn();
    signIn->setWindowOpacity(kSignInOpacity);
    if (m_signingInAgain) {
        // Start-up is long over: only the login page again.
        PrepareBrowser();
        return;
    }
    OpenInDefaultBrowser(m_options.services.startupPageUrl);
    if (!CheckForUpdate())
        return; // the player said No: the program ends at once
    CreateWorkingFolders(m_options.folder);
    // With a kept sign-in that the game still takes, no browser is needed at all; a sign-in
    // made only to be kept for another machine always asks for a fresh one.
    if (m_windows->SignIn() != nullptr && (m_options.signInOnly || !SignInWithKeptCookies()) &&
        m_windows->SignIn() != nullptr)
        PrepareBrowser(); // the helper shows the window and opens the login page
    m_ctx.selectedSlot = 1;
}

// Returns false when the program ends at once.
bool ClientApp::CheckForUpdate() {
    const QString& address = m_options.services.updateFileUrl;
    if (address.isEmpty()) {
        // Nothing to ask: a client without the maker's address plays on.
        m_log.AppendLog(GBK("未设置更新地址（config.ini 的 update_file_url），不检查更新"));
        return true;
    }
    const Bytes file = PlainDownload(address.toStdString());
    const UpdateVerdict verdict = EvaluateUpdateFile(file);
    if (verdict.current)
        return true;
    if (verdict.versionText.empty()) {
        // Not fetched, or no version in it: that is no new version, and the player is told which.
        const QString why = file.empty() ? QStringLiteral("无法下载 %1").arg(address)
                                         : QStringLiteral("%1 中没有版本号").arg(address);
        EndWithMessage(QStringLiteral("无法检查更新：%1\n请检查网络和 config.ini 的 "
                                      "update_file_url。")
                           .arg(why),
                       ExitNoConnection);
        return false;
    }
    const QString logLine = QStringLiteral("有新版本 V%1（当前版本 V1.0），请先更新再启动")
                                .arg(QStringFromGbk(verdict.versionText));
    if (!ui::AskRunQuestion(verdict.message, verdict.title, logLine)) {
        EndProgram(ExitUpdateNeeded);
        return false;
    }
    OpenInDefaultBrowser(m_options.services.updatePackageUrl);
    // With the sign-in window gone no window is left, so the program ends once start-up is over.
    if (auto* signIn = m_windows->SignIn())
        signIn->close();
    EndProgram(ExitUpdateNeeded);
    return true;
}

} // namespace xy::app
