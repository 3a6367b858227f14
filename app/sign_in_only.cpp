// xingye --sign-in-only: a sign-in on a desktop made only to be kept, for a client on a machine
// where nobody can sign in. The player signs in in the sign-in window; once the game's lasting
// cookies have come from the browser the file is written and the program ends without playing.

#include "client_app.h"

#include "play/kept_sign_in_controller.h"
#include "ui/sign_in_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"
#include "util/exit_codes.h"
#include "util/gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace xy::app {

namespace {

// The browser hands its cookies over a moment after the signed-in page has come.
constexpr int kCookieLookMs = 100;
constexpr int kCookieLooks = 100;

} // namespace

void ClientApp::EndAfterSignInOnly() {
    const auto looks = std::make_shared<int>(0);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer, looks] {
        m_keptSignIn->Renew();
        const QString file = m_keptSignIn->FilePath();
        const bool kept = m_keptSignIn->Remember() && QFileInfo(file).isFile();
        if (!kept && ++*looks < kCookieLooks)
            return;
        timer->stop();
        timer->deleteLater();
        const QString line =
            kept ? QStringLiteral("登录已保存到 %1（只有本用户能读）。把它复制到服务器上客户端的"
                                  "工作文件夹（scp，再 chmod 600），或用 xingye-ctl sign-in "
                                  "文件夹 --cookies %1 交给正在等待的客户端")
                       .arg(QDir::toNativeSeparators(file))
            : !m_keptSignIn->Remember()
                ? QStringLiteral("登录没有保存：选项里关闭了“记住登录”")
                : QStringLiteral("登录没有保存：没有收到可以保存的登录，请在登录页勾选"
                                 "“记住我”后再试一次");
        m_log.AppendLog(GbkFromQString(line));
        std::fprintf(kept ? stdout : stderr, "xingye: %s\n", line.toLocal8Bit().constData());
        if (auto* signIn = m_windows->SignIn())
            signIn->close();
        EndProgram(kept ? ExitOk : ExitFailure);
    });
    timer->start(ScaledMs(kCookieLookMs));
}

} // namespace xy::app
