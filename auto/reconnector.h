#pragma once

// Reconnection after a lost zone connection. When it is enabled, the client waits 5 s, renews the
// zone login over the web call with the cookies it holds, connects and logs in as at the start,
// travels back to the map it was on and lets the loops go on; a failed attempt doubles the wait
// (up to 5 min, each wait ±20 %), and after max_attempts failures in a row it gives up. It never
// reconnects once the program is ending or after the notice "server missing".
//
// A web login without a key, or a zone server that refuses the connection, is not yet a lost
// sign-in: the game may be closed for the night or in maintenance. When the operator's login page
// still lets the session through (it redirects to the landing page) the reconnector waits for the
// game (WaitingForGame) with a growing wait that never passes 45 s, ±20 % (so that play goes on
// within a minute of the reopening, and a fleet does not come back at one instant), for up to
// max_wait_minutes; only when the
// login page asks for the password again, or that time runs out, is a sign-in needed: no message
// box waits for a click (nobody may be there); the loops stop, and once the player has signed in
// again (SignedIn) it logs in anew. The notice "too frequent" waits at least 10 minutes before the
// next login.
//
//   Reconnector reconnector(zone, ctx, log, shell, webApiHost);   // on the window thread
//   reconnector.SetOptions({.enabled = true, .maxAttempts = 20});
//   connect(&reconnector, &Reconnector::connectionGone, ...);      // stop the loops
//
// Every wait is a timer on the scaled clock, so the window thread goes on meanwhile.

#include "game/run_context.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "session/zone_client.h"
#include "util/play_options.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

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
    // The least wait after the notice "too frequent".
    static constexpr int kTooFrequentWaitMs = 10 * 60 * 1000;
    // The longest wait for a closed game while the web session holds, before the jitter.
    static constexpr int kClosedLongestWaitMs = 45 * 1000;
    // The game closed this long is news for a player away from the machine.
    static constexpr int kClosedNewsAfterMs = 10 * 60 * 1000;

    // Everything given must outlive the reconnector.
    Reconnector(ZoneClient& zone, RunContext& ctx, StatusLog& log, ShellActions& shell,
                Text webApiHost, QObject* parent = nullptr);

    void SetOptions(const ReconnectOptions& options);
    // The operator's login page and the addresses its redirect goes to with a good session; without
    // them a web login without a key always means a sign-in is needed.
    void SetSignInPages(Text loginPage, std::vector<Text> signedInPages);
    // The factor each wait is multiplied with, from 0.8 to 1.2; random by default.
    void SetJitter(std::function<double()> factor);
    // The program is ending: nothing more is attempted.
    void ProgramEnding();
    // The player has signed in again after signInNeeded: the web login is tried at once.
    void SignedIn();
    // A loop found the login key refused (credit farming's award call, whose renewal got no key):
    // the connection is dropped and renewed as after a loss, closed hours waited out. False when
    // reconnection is off or one is in progress already.
    bool RenewLogin();
    // The start found the game closed (the web login answered without a key, or, keyGiven, the
    // zone server refused the connection): it is waited for as during play, with the same limit,
    // and the first login then follows. False when reconnection is off.
    bool WaitForGameAtStart(bool keyGiven);

    // The wait before an attempt after this many failures in a row, before the jitter.
    static int BaseWaitMs(int failures);
    // The wait after this many closed answers in a row, before the jitter.
    static int ClosedWaitMs(int closedAnswers);
    bool Reconnecting() const { return m_state != State::Idle; }
    // Reconnecting, and the game answered as closed: its phase is waiting-for-game.
    bool WaitingForGame() const { return m_state != State::Idle && m_waitingForGame; }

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
    // The game answered as closed (a web login without a key with a good session, a refused zone
    // connection): wait for it, until max_wait_minutes.
    void GameClosed();
    void NoKey();
    void SignInNeeded(const QString& why);
    void WaitAndAttempt(int waitMs);
    bool WaitOutTooFrequent();
    // reason: closed, or reopened (two reasons, so that the reopening is not folded into the
    // closing and leaves at once).
    void Tell(const QString& reason, const QString& text);
    void Resume();
    void GiveUp(const QString& why);

    ZoneClient& m_zone;
    RunContext& m_ctx;
    StatusLog& m_log;
    ShellActions& m_shell;
    Text m_webApiHost;
    Text m_loginPage;
    std::vector<Text> m_signedInPages;
    ReconnectOptions m_options;
    std::function<double()> m_jitter;
    State m_state = State::Idle;
    bool m_finished = false; // never again
    int m_failures = 0;
    bool m_waitingForGame = false;
    bool m_firstLogin = false;   // the start's wait: no connection before it to make good
    int m_closedAnswers = 0;     // in a row, for the growing wait
    QElapsedTimer m_closedSince; // from the first closed answer
    bool m_toldClosed = false;   // the player's news heard of the closed game
    Text m_mapNumber;            // the map the player was on when the connection was lost
    QTimer m_waitTimer;
    QTimer m_loginTimeout;
};

} // namespace xy
