#pragma once

// Reconnection after a lost zone connection. When it is enabled, the client waits 5 s, renews the
// zone login over the web call with the cookies it holds, connects and logs in as at the start,
// travels back to the map it was on and lets the loops go on; a failed attempt doubles the wait
// (up to 5 min, each wait ±20 %), and after max_attempts failures in a row it gives up. It never
// reconnects once the program is ending or after the login notices that end the program. When the
// web login yields no key the web session is gone: no message box waits for a click (nobody may be
// there); the loops stop, and once the player has signed in again (SignedIn) it logs in anew.
//
//   Reconnector reconnector(zone, ctx, log, shell, webApiHost);   // on the window thread
//   reconnector.SetOptions({.enabled = true, .maxAttempts = 20});
//   connect(&reconnector, &Reconnector::connectionGone, ...);      // stop the loops
//
// Every wait is a timer on the scaled clock, so the window thread goes on meanwhile.

#include "auto/play_options.h"
#include "game/run_context.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "session/zone_client.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace xy {

class Reconnector : public QObject {
    Q_OBJECT
public:
    // The first wait, the longest, and how long a login may go unanswered.
    static constexpr int kFirstWaitMs = 5000;
    static constexpr int kLongestWaitMs = 5 * 60 * 1000;
    static constexpr int kLoginReplyTimeoutMs = 30000;
    // After the travel back, before the loops go on: the new scene's answer arrives meanwhile.
    static constexpr int kSettleMs = 1000;

    // Everything given must outlive the reconnector.
    Reconnector(ZoneClient& zone, RunContext& ctx, StatusLog& log, ShellActions& shell,
                Text webApiHost, QObject* parent = nullptr);

    void SetOptions(const ReconnectOptions& options);
    // The factor each wait is multiplied with, from 0.8 to 1.2; random by default.
    void SetJitter(std::function<double()> factor);
    // The program is ending: nothing more is attempted.
    void ProgramEnding();
    // The player has signed in again after signInNeeded: the web login is tried at once.
    void SignedIn();

    // The wait before an attempt after this many failures in a row, before the jitter.
    static int BaseWaitMs(int failures);
    bool Reconnecting() const { return m_state != State::Idle; }

Q_SIGNALS:
    // The connection is lost and is not coming back (reconnection off, given up, no key, or a
    // notice that ends the program): the loops stop; why says which.
    void connectionGone(const QString& why);
    // The connection is lost and the first attempt is scheduled: the loops wait meanwhile.
    void reconnecting();
    // Logged in again and back on the map: the loops go on.
    void reconnected();
    // The web session is gone: the player must sign in again. Comes just before connectionGone.
    void signInNeeded();

private:
    enum class State { Idle, Waiting, Connecting, AwaitingLogin, Returning, SigningIn };

    void OnConnectionLost();
    void OnLoginReplied(LoginOutcome outcome);
    void ScheduleAttempt();
    void Attempt();
    void Failed();
    void Resume();
    void GiveUp(const QString& why);

    ZoneClient& m_zone;
    RunContext& m_ctx;
    StatusLog& m_log;
    ShellActions& m_shell;
    Text m_webApiHost;
    ReconnectOptions m_options;
    std::function<double()> m_jitter;
    State m_state = State::Idle;
    bool m_finished = false; // never again
    int m_failures = 0;
    Text m_mapNumber; // the map the player was on when the connection was lost
    QTimer m_waitTimer;
    QTimer m_loginTimeout;
};

} // namespace xy
