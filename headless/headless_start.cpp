// The start without a display: the update check (a new version ends the start, nobody can answer
// the question), the folders, the kept sign-in, and the wait for a sign-in file when a person must
// sign in.

#include "headless_client.h"

#include "app/first_login.h"
#include "app/update_check.h"
#include "play/kept_sign_in_controller.h"
#include "play/sign_in_wait.h"
#include "play/unattended_play_controller.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "util/message_line.h"

namespace xy::headless {

void HeadlessClient::Start() {
    if (!CheckForUpdate())
        return;
    app::CreateWorkingFolders(m_options.folder);
    m_ctx.selectedSlot = 1;
    SignInWithKeptCookies();
}

// Returns false when the program ends. Nobody can answer the question of a new version.
bool HeadlessClient::CheckForUpdate() {
    const UpdateCheck check = CheckUpdateFile(m_options.services.updateFileUrl);
    switch (check.outcome) {
    case UpdateCheck::Outcome::NoAddress:
        Say(check.line);
        return true;
    case UpdateCheck::Outcome::Current:
        return true;
    case UpdateCheck::Outcome::NotChecked:
        Say(OneLineMessage(check.line));
        EndProgram(ExitNoConnection);
        return false;
    case UpdateCheck::Outcome::NewVersion:
        Say(check.line);
        EndProgram(ExitUpdateNeeded);
        return false;
    }
    return true;
}

void HeadlessClient::SignInWithKeptCookies() {
    using Start = play::KeptSignInController::Start;
    const play::KeptSignInController::StartResult result = m_keptSignIn->SignInAtStart();
    if (m_ending)
        return; // the program began to end while the web call was out
    switch (result.outcome) {
    case Start::None:
        NeedSignIn(QStringLiteral("工作文件夹里没有保存的登录"));
        return;
    case Start::Refused:
    case Start::Expired:
        Say(result.line);
        NeedSignIn(result.outcome == Start::Expired ? QStringLiteral("保存的登录已失效")
                                                    : QStringLiteral("保存的登录无法使用"));
        return;
    case Start::NotNow:
        // The sign-in holds: the zone login says the game is closed, as after a sign-in.
        m_options.startLines.append(result.line);
        break;
    case Start::SignedIn:
        break;
    }
    Play();
}

void HeadlessClient::NeedSignIn(const QString& why, bool told) {
    if (!m_options.exitWhenSignInNeeded) {
        // Nobody here can sign in, but a file can be brought: the client waits for one.
        if (m_playing) {
            m_keptSignIn->SignInLost();
            m_waitingAgain = true;
        }
        m_signInWait->Begin(why);
        return;
    }
    if (PlayerNewsSink* sink = m_ctx.news.load(); sink != nullptr && !told)
        sink->Tell({QStringLiteral("sign-in-needed"),
                    {},
                    why + QStringLiteral("，需要有人在登录窗口重新登录")});
    Say(QStringLiteral("需要重新登录，但无人值守，程序结束（退出码 %1）")
            .arg(static_cast<int>(ExitSignInNeeded)));
    EndProgram(ExitSignInNeeded);
}

void HeadlessClient::OnSignInNeededDuringPlay() {
    if (m_signInWait->Waiting() || m_ending)
        return;
    // Unattended play has told the push messages already.
    NeedSignIn(QStringLiteral("网页登录已失效"), true);
}

void HeadlessClient::OnWaitedSignIn(bool gameOpen, const QString& line) {
    if (m_ending)
        return;
    if (std::exchange(m_waitingAgain, false)) {
        // The zone client is there: the new cookies renew the zone login.
        m_unattended->SignedInAgain();
        return;
    }
    if (m_playing)
        return;
    if (!gameOpen)
        m_options.startLines.append(line);
    Play();
}

} // namespace xy::headless
