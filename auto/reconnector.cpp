#include "reconnector.h"

#include "session/map_travel.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "web/zone_login.h"

#include <QRandomGenerator>

#include <algorithm>

namespace xy {

namespace {

constexpr double kJitter = 0.2;

double RandomJitter() {
    return 1.0 - kJitter + 2 * kJitter * QRandomGenerator::global()->generateDouble();
}

void Log(StatusLog& log, const QString& line) {
    log.AppendLog(GbkFromQString(line));
}

} // namespace

Reconnector::Reconnector(ZoneClient& zone, RunContext& ctx, StatusLog& log, ShellActions& shell,
                         Text webApiHost, QObject* parent)
    : QObject(parent), m_zone(zone), m_ctx(ctx), m_log(log), m_shell(shell),
      m_webApiHost(std::move(webApiHost)), m_jitter(RandomJitter) {
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    m_loginTimeout.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &Reconnector::Attempt);
    connect(&m_loginTimeout, &QTimer::timeout, this, [this] {
        if (m_state == State::AwaitingLogin)
            Failed();
    });
    connect(&m_zone.Session(), &ZoneSession::connectionLost, this, &Reconnector::OnConnectionLost);
    connect(&m_zone, &ZoneClient::loginReplied, this, &Reconnector::OnLoginReplied);
}

void Reconnector::SetOptions(const ReconnectOptions& options) {
    m_options = options;
    m_options.maxAttempts = std::max(1, m_options.maxAttempts);
}

void Reconnector::SetJitter(std::function<double()> factor) {
    m_jitter = factor ? std::move(factor) : std::function<double()>(RandomJitter);
}

void Reconnector::ProgramEnding() {
    m_finished = true;
    m_state = State::Idle;
    m_waitTimer.stop();
    m_loginTimeout.stop();
}

void Reconnector::SignedIn() {
    if (m_finished || m_state != State::SigningIn)
        return;
    m_failures = 0;
    m_state = State::Waiting;
    Attempt();
}

int Reconnector::BaseWaitMs(int failures) {
    int wait = kFirstWaitMs;
    for (int i = 0; i < failures && wait < kLongestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

void Reconnector::OnConnectionLost() {
    m_ctx.automation.connectionDown.store(1);
    if (m_state == State::AwaitingLogin || m_state == State::Returning) {
        // The new connection was closed before the player was back.
        m_loginTimeout.stop();
        Failed();
        return;
    }
    if (m_state != State::Idle || m_finished)
        return;
    if (!m_options.enabled) {
        Q_EMIT connectionGone(QStringLiteral("与服务器断开连接"));
        return;
    }
    m_mapNumber = m_ctx.scene.Get().mapNumber;
    m_failures = 0;
    ScheduleAttempt();
    Q_EMIT reconnecting();
}

void Reconnector::ScheduleAttempt() {
    const double factor = std::clamp(m_jitter(), 1.0 - kJitter, 1.0 + kJitter);
    const int wait = static_cast<int>(BaseWaitMs(m_failures) * factor);
    Log(m_log, QStringLiteral("%1 秒后重新连接").arg(wait / 1000.0, 0, 'f', 1));
    m_state = State::Waiting;
    m_waitTimer.start(ScaledMs(wait));
}

void Reconnector::Attempt() {
    if (m_finished || m_state != State::Waiting)
        return;
    m_state = State::Connecting;
    Log(m_log, QStringLiteral("正在重新连接（第 %1 次）").arg(m_failures + 1));
    bool answered = false;
    LoginValues values = FetchZoneLogin(m_webApiHost, 0, &answered);
    if (m_finished)
        return; // the program began to end while the web call was out
    if (values.loginKey.empty()) {
        if (!answered) {
            Failed(); // the network: try again later
            return;
        }
        // The web session is gone. Nobody may be there to click a message box, and one would hold
        // the client (and its folder) until somebody did: the player signs in again instead.
        m_state = State::SigningIn;
        const QString why = QStringLiteral("网页登录已失效，请在登录窗口重新登录");
        Log(m_log, why);
        Q_EMIT signInNeeded();
        Q_EMIT connectionGone(why);
        return;
    }
    m_ctx.session.Replace(std::move(values));
    m_state = State::AwaitingLogin;
    const bool sent = m_zone.TryConnectBuiltInZone();
    if (m_state != State::AwaitingLogin)
        return; // the new connection was lost already, or the program is ending
    if (!sent) {
        Failed();
        return;
    }
    m_loginTimeout.start(ScaledMs(kLoginReplyTimeoutMs));
}

void Reconnector::OnLoginReplied(LoginOutcome outcome) {
    switch (outcome) {
    case LoginOutcome::TooFrequent:
    case LoginOutcome::ServerMissing: {
        // The notice has ended the program; a reconnection would only repeat it.
        const bool wasReconnecting = m_state != State::Idle;
        ProgramEnding();
        if (wasReconnecting)
            Q_EMIT connectionGone(QStringLiteral("与服务器断开连接"));
        return;
    }
    case LoginOutcome::RoomFull:
        if (m_state == State::AwaitingLogin)
            m_loginTimeout.start(ScaledMs(kLoginReplyTimeoutMs)); // another zone answers
        return;
    case LoginOutcome::Success:
        break;
    }
    if (m_state != State::AwaitingLogin) {
        m_ctx.automation.connectionDown.store(0);
        return;
    }
    m_loginTimeout.stop();
    m_state = State::Returning;
    if (!m_mapNumber.empty() && m_ctx.scene.Get().mapNumber != m_mapNumber)
        TravelToMap(m_ctx, m_log, m_mapNumber);
    QTimer::singleShot(ScaledMs(kSettleMs), this, [this] {
        if (m_state == State::Returning)
            Resume();
    });
}

void Reconnector::Resume() {
    m_state = State::Idle;
    m_failures = 0;
    // The cut battle is over for the client: the next one starts with a clear flag.
    m_ctx.automation.battleOver.store(0);
    m_ctx.automation.connectionDown.store(0);
    Log(m_log, QStringLiteral("重新连接成功"));
    Q_EMIT reconnected();
}

void Reconnector::Failed() {
    ++m_failures;
    if (m_failures >= m_options.maxAttempts) {
        GiveUp(QStringLiteral("重新连接 %1 次均失败，不再重新连接").arg(m_failures));
        return;
    }
    ScheduleAttempt();
}

void Reconnector::GiveUp(const QString& why) {
    m_state = State::Idle;
    m_waitTimer.stop();
    m_loginTimeout.stop();
    Log(m_log, why);
    Q_EMIT connectionGone(why);
}

} // namespace xy
