// Start-up: what the sign-in window's created event prepares before the player signs in.

#include "client_app.h"

#include "app/update_check.h"
#include "ui/message_box.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/exit_codes.h"
#include "util/gbk.h"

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
    const UpdateCheck check = CheckUpdateFile(m_options.services.updateFileUrl);
    switch (check.outcome) {
    case UpdateCheck::Outcome::NoAddress:
        // Nothing to ask: a client without the maker's address plays on.
        m_log.AppendLog(GbkFromQString(check.line));
        return true;
    case UpdateCheck::Outcome::Current:
        return true;
    case UpdateCheck::Outcome::NotChecked:
        EndWithMessage(check.line, ExitNoConnection);
        return false;
    case UpdateCheck::Outcome::NewVersion:
        break;
    }
    if (!ui::AskRunQuestion(check.verdict.message, check.verdict.title, check.line)) {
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
