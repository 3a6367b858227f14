#include "kept_sign_in_controller.h"

#include "net/packet_log.h"
#include "session/status_log.h"
#include "util/gbk.h"
#include "web/cookie_store.h"
#include "web/kept_sign_in.h"
#include "web/web_session_check.h"

#include <utility>

namespace xy::play {

namespace {

// The cookies may change with any web answer (the zone login, an award call); a look this often
// keeps the file current without a read of the jar on every request.
constexpr int kRenewEveryMs = 60 * 1000;

void Log(StatusLog& log, const QString& line) {
    log.AppendLog(GbkFromQString(line));
}

} // namespace

KeptSignInController::KeptSignInController(Settings settings, PacketLog& packetLog, StatusLog& log,
                                           QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_packetLog(packetLog), m_log(log),
      m_kept(std::make_unique<KeptSignIn>(m_settings.folder, m_settings.hosts)) {
    connect(&m_renewTimer, &QTimer::timeout, this, &KeptSignInController::Renew);
}

KeptSignInController::~KeptSignInController() {
    Renew();
}

QString KeptSignInController::FilePath() const {
    return m_kept->FilePath();
}

void KeptSignInController::UpdateMasking() {
    m_packetLog.SetSecretTexts(m_kept->Values());
}

KeptSignInController::StartResult KeptSignInController::SignInAtStart() {
    if (!m_remember) {
        // Nothing is kept while the option is off, not even from an earlier run.
        m_kept->Forget();
        return {};
    }
    QString why;
    const KeptSignIn::Restored restored = m_kept->Restore(&why);
    UpdateMasking();
    if (restored == KeptSignIn::Restored::Refused)
        return {Start::Refused, why};
    if (restored == KeptSignIn::Restored::None)
        return {};
    return LoginWithJar();
}

KeptSignInController::StartResult KeptSignInController::LoginWithJar() {
    bool answered = false;
    LoginValues values = FetchZoneLogin(m_settings.webApiHost, 0, &answered);
    if (values.loginKey.empty()) {
        // No key: the game is closed, the network is down, or the sign-in has expired. Only the
        // login page tells the last from the others, as it does for a reconnection.
        WebSessionState session = WebSessionState::NoAnswer;
        if (answered && m_settings.pages.loginPage.isEmpty())
            session = WebSessionState::SignedOut;
        else if (answered)
            session = CheckWebSession(m_settings.pages.loginPage.toStdString(),
                                      {m_settings.pages.landingPage.toStdString(),
                                       m_settings.pages.siteLoginPage.toStdString()});
        if (session == WebSessionState::SignedOut)
            return {Start::Expired, QStringLiteral("保存的登录已失效，请在登录窗口重新登录")};
        m_login = std::move(values);
        m_used = true;
        m_signedIn = true;
        return {Start::NotNow, session == WebSessionState::SignedIn
                                   ? QStringLiteral("保存的登录仍然有效，但游戏现在没有开放")
                                   : QStringLiteral("保存的登录无法验证：连接不上游戏的网站")};
    }
    m_login = std::move(values);
    m_used = true;
    m_signedIn = true;
    Log(m_log, QStringLiteral("已使用保存的登录"));
    return {Start::SignedIn, {}};
}

KeptSignInController::StartResult KeptSignInController::TakeOffered(const QByteArray& content) {
    const KeptSignIn::Offered offered = m_kept->Check(content);
    if (!offered.problem.isEmpty())
        return {Start::Refused, QStringLiteral("新的登录未使用：这份登录") + offered.problem};
    // A refusal by the game leaves the jar as it was before the offer.
    const std::vector<QByteArray> before = CookieStore::Instance().Lines();
    m_kept->Take(offered.lines);
    UpdateMasking();
    StartResult result = LoginWithJar();
    if (result.outcome == Start::Expired) {
        CookieStore::Instance().Clear();
        for (const QByteArray& line : before)
            CookieStore::Instance().AddLine(line);
        return {Start::Refused,
                QStringLiteral("新的登录未使用：游戏网站不再接受这份登录（已失效），"
                               "请在桌面上重新登录一次")};
    }
    // Kept from now on, also after 退出登录 earlier in this run.
    m_forgotten = false;
    Renew();
    return result;
}

void KeptSignInController::SignedIn() {
    m_signedIn = true;
    m_forgotten = false;
    m_checkSessionOnly = true;
    Renew();
}

void KeptSignInController::Renew() {
    if (m_forgotten || !m_signedIn || !m_remember)
        return;
    QString why;
    if (!m_kept->Renew(&why)) {
        // Said once: the next renewal tries again in silence.
        if (!std::exchange(m_renewFailed, true))
            Log(m_log, why);
    } else {
        m_renewFailed = false;
    }
    if (m_checkSessionOnly && !m_kept->KeptLines().empty()) {
        m_checkSessionOnly = false;
    } else if (m_checkSessionOnly && m_kept->OnlyForThisSession()) {
        m_checkSessionOnly = false;
        Log(m_log, QStringLiteral("这次登录不会保存：登录页上没有勾选“记住我”，网页给的登录只在本次"
                                  "运行中有效，程序结束后就失效。下次启动需要重新登录；想免登录，"
                                  "请在登录页勾选“记住我”"));
    }
    UpdateMasking();
    if (!m_renewTimer.isActive())
        m_renewTimer.start(kRenewEveryMs);
}

void KeptSignInController::OptionsApplied(bool remember) {
    m_remember = remember;
    if (remember) {
        Renew();
        return;
    }
    QString why;
    if (!m_kept->Forget(&why))
        Log(m_log, why.isEmpty() ? QStringLiteral("无法删除保存的登录") : why);
}

bool KeptSignInController::Forget(QString* why) {
    m_forgotten = true;
    return m_kept->Forget(why);
}

void KeptSignInController::ForgetAgainIfForgotten() {
    if (m_forgotten)
        m_kept->Forget();
}

QString KeptSignInController::PrepareBrowserProfile(QString* why) const {
    return m_kept->PrepareBrowserProfile(why);
}

} // namespace xy::play
