#include "reconnector.h"

#include "session/map_travel.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "web/web_session_check.h"
#include "web/zone_login.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace xy {

namespace {

constexpr double kJitter = 0.2;

// generateDouble lies in [0, 1), so the factor runs from 0.8 to just under 1.2.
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
    m_zone.SetTooFrequentWaiter([this] { return WaitOutTooFrequent(); });
}

void Reconnector::SetSignInPages(Text loginPage, std::vector<Text> signedInPages) {
    m_loginPage = std::move(loginPage);
    m_signedInPages = std::move(signedInPages);
}

bool Reconnector::WaitOutTooFrequent() {
    // Only a login of this reconnection: the first login of a run ends as it always did.
    return !m_finished && m_options.enabled && m_state == State::AwaitingLogin;
}

void Reconnector::SetOptions(const ReconnectOptions& options) {
    m_options = options;
    m_options.maxAttempts = std::max(1, m_options.maxAttempts);
    m_options.maxWaitMinutes = std::max(1, m_options.maxWaitMinutes);
}

void Reconnector::SetJitter(std::function<double()> factor) {
    // Calling an empty std::function would throw in ScheduleAttempt, so an empty one brings back
    // the random factor.
    m_jitter = factor ? std::move(factor) : std::function<double()>(RandomJitter);
}

// The settle timer started in OnLoginReplied is not stopped here; the Idle state makes its
// callback do nothing.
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
    m_waitingForGame = false;
    m_state = State::Waiting;
    Attempt();
}

bool Reconnector::RenewLogin() {
    if (m_finished || !m_options.enabled || m_state != State::Idle)
        return false;
    // Dropped without a report of a loss: what follows is the reconnection's own.
    m_ctx.link.Abort();
    m_ctx.automation.connectionDown.store(1);
    m_mapNumber = m_ctx.scene.Get().mapNumber;
    m_firstLogin = false;
    m_failures = 0;
    m_waitingForGame = false;
    m_closedAnswers = 0;
    ScheduleAttempt();
    Q_EMIT reconnecting();
    return true;
}

bool Reconnector::WaitForGameAtStart(bool keyGiven) {
    if (m_finished || !m_options.enabled || m_state != State::Idle)
        return false;
    m_ctx.automation.connectionDown.store(1);
    m_mapNumber.clear(); // nowhere to travel back to
    m_firstLogin = true;
    m_failures = 0;
    m_waitingForGame = false;
    m_closedAnswers = 0;
    m_state = State::Connecting;
    if (keyGiven)
        GameClosed();
    else
        NoKey(); // the login page tells a closed game from a sign-in that did not hold
    return true;
}

// Doubling ends at the limit, so a large count cannot overflow: six failures give 320000 ms, cut
// to 300000.
int Reconnector::BaseWaitMs(int failures) {
    int wait = kFirstWaitMs;
    for (int i = 0; i < failures && wait < kLongestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

int Reconnector::ClosedWaitMs(int closedAnswers) {
    return std::min(BaseWaitMs(closedAnswers), kClosedLongestWaitMs);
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
    m_firstLogin = false;
    m_failures = 0;
    m_waitingForGame = false;
    m_closedAnswers = 0;
    ScheduleAttempt();
    Q_EMIT reconnecting();
}

void Reconnector::ScheduleAttempt() {
    const double factor = std::clamp(m_jitter(), 1.0 - kJitter, 1.0 + kJitter);
    WaitAndAttempt(static_cast<int>(BaseWaitMs(m_failures) * factor));
}

void Reconnector::WaitAndAttempt(int waitMs) {
    Log(m_log, QStringLiteral("%1 秒后重新连接").arg(waitMs / 1000.0, 0, 'f', 1));
    m_state = State::Waiting;
    m_waitTimer.start(ScaledMs(waitMs));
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
        NoKey();
        return;
    }
    m_ctx.session.Replace(std::move(values));
    m_state = State::AwaitingLogin;
    const bool sent = m_zone.TryConnectBuiltInZone();
    if (m_state != State::AwaitingLogin)
        return; // the new connection was lost already, or the program is ending
    if (!sent) {
        GameClosed(); // the zone server refuses connections: maintenance, or closed hours
        return;
    }
    m_loginTimeout.start(ScaledMs(kLoginReplyTimeoutMs));
}

// The web login answered without a key: the game is closed, or the web session is gone. The
// login page tells which.
void Reconnector::NoKey() {
    // Without the login page nothing tells a closed game from a lost session: the player signs
    // in, as before closed hours were known.
    if (m_loginPage.empty()) {
        SignInNeeded(QStringLiteral("网页登录已失效，请在登录窗口重新登录"));
        return;
    }
    switch (CheckWebSession(m_loginPage, m_signedInPages)) {
    case WebSessionState::SignedIn:
        break;
    case WebSessionState::SignedOut:
        // Nobody may be there to click a message box, and one would hold the client (and its
        // folder) until somebody did: the player signs in again instead.
        SignInNeeded(QStringLiteral("网页登录已失效，请在登录窗口重新登录"));
        return;
    case WebSessionState::NoAnswer:
        Failed(); // the network: try again later
        return;
    }
    if (m_finished)
        return;
    GameClosed();
}

void Reconnector::GameClosed() {
    if (!m_waitingForGame) {
        m_waitingForGame = true;
        m_closedAnswers = 0;
        m_toldClosed = false;
        m_closedSince.start();
        Log(m_log,
            QStringLiteral("当前时间星野还未开启或正在维护，等待开放后继续（最多等待 %1 分钟）")
                .arg(m_options.maxWaitMinutes));
    }
    const qint64 closedMs = m_closedSince.elapsed();
    if (closedMs >= ScaledMs(std::chrono::minutes(m_options.maxWaitMinutes)).count()) {
        SignInNeeded(QStringLiteral("等待游戏开放已超过 %1 分钟，请在登录窗口重新登录")
                         .arg(m_options.maxWaitMinutes));
        return;
    }
    if (!m_toldClosed && closedMs >= ScaledMs(kClosedNewsAfterMs)) {
        m_toldClosed = true;
        Tell(QStringLiteral("closed"),
             QStringLiteral("游戏未开放已超过 10 分钟，开放后自动继续挂机"));
    }
    // The game's own closing is no failure of the connection: max_attempts is not counted. The
    // wait goes on growing from the one that came before (5 s, 10 s, 20 s, 40 s), then stays
    // at 45 s: nothing is amiss with the client, and the players want it back soon after the
    // reopening.
    const double factor = std::clamp(m_jitter(), 1.0 - kJitter, 1.0 + kJitter);
    WaitAndAttempt(static_cast<int>(ClosedWaitMs(++m_closedAnswers) * factor));
}

void Reconnector::SignInNeeded(const QString& why) {
    m_state = State::SigningIn;
    m_waitingForGame = false;
    m_waitTimer.stop();
    m_loginTimeout.stop();
    Log(m_log, why);
    Q_EMIT signInNeeded();
    Q_EMIT connectionGone(why);
}

void Reconnector::Tell(const QString& reason, const QString& text) {
    if (PlayerNewsSink* news = m_ctx.news.load())
        news->Tell({QStringLiteral("waiting-for-game"), reason, text});
}

void Reconnector::OnLoginReplied(LoginOutcome outcome) {
    switch (outcome) {
    case LoginOutcome::TooFrequent:
        if (m_state == State::AwaitingLogin && !m_finished && m_options.enabled) {
            // Waited out: at least 10 minutes before the next login, whatever the wait had
            // grown to.
            m_loginTimeout.stop();
            const double factor = std::clamp(m_jitter(), 1.0 - kJitter, 1.0 + kJitter);
            const int grown = static_cast<int>(BaseWaitMs(m_failures) * factor);
            WaitAndAttempt(std::max(kTooFrequentWaitMs, grown));
            return;
        }
        [[fallthrough]];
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
    if (std::exchange(m_waitingForGame, false)) {
        Log(m_log, QStringLiteral("游戏已开放"));
        if (m_toldClosed)
            Tell(QStringLiteral("reopened"), QStringLiteral("游戏已重新开放，继续挂机"));
    }
    // The cut battle is over for the client: the next one starts with a clear flag.
    m_ctx.automation.battleOver.store(0);
    m_ctx.automation.connectionDown.store(0);
    // The first login after a start that waited for the game says only what every login says.
    if (!std::exchange(m_firstLogin, false))
        Log(m_log, QStringLiteral("重新连接成功"));
    Q_EMIT reconnected();
}

// With maxAttempts 3 the base waits are 5, 10 and 20 s, and the third failure gives up.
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
    m_waitingForGame = false;
    m_waitTimer.stop();
    m_loginTimeout.stop();
    Log(m_log, why);
    Q_EMIT connectionGone(why);
}

} // namespace xy
