#pragma once

// What the simulator knows across connections: the world, the web sign-in and the keys that
// login2 issued, the battles fought (for the over-use rule) and the open credit cycles. Used on
// the simulator's thread; the facade reads it from other threads, so every access takes the lock.

#include "sim/sim_types.h"

#include <QSet>

#include <deque>
#include <map>
#include <mutex>

namespace xy::sim::detail {

class State {
public:
    explicit State(const SimulatorOptions& options, World world);

    const SimulatorOptions& Options() const { return m_options; }
    std::uint32_t Account() const { return m_account; }

    // Runs f with the world under the lock.
    template <typename F> auto WithWorld(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_world);
    }
    World WorldCopy() const;
    void SetWorld(const World& world);

    // Web sign-in: a new session cookie value.
    QByteArray SignIn();
    bool IsSession(const QByteArray& cookieValue) const;
    QByteArray LastSession() const;
    // login2: a new key (64 letters and digits) that replaces the previous one.
    QByteArray IssueKey();
    QByteArray LastKey() const;

    // Over-use rule: true when this battle request must be answered with the notice; otherwise
    // the battle counts.
    bool OveruseOrCount(Clock::time_point now);

    // Credit cycles, by zone connection.
    void OpenCredit(int connection, int gameId);
    void CloseCredit(int connection);
    void DropConnection(int connection);
    // Claims the award of an open, unclaimed cycle of this game; false when there is none.
    bool ClaimCredit(int gameId);
    // The next award call fails (the client then renews its zone login); true once per arming.
    void FailNextAward();
    bool TakeAwardFailure();
    // Refused zone logins (the connection is closed without a reply).
    void RefuseNextLogins(int count);
    bool TakeLoginRefusal();
    // Every session signed in so far stops counting as signed in.
    void ExpireSessions();
    void SetLoginNotice(LoginNotice notice);
    LoginNotice CurrentLoginNotice() const;

private:
    const SimulatorOptions m_options;
    const std::uint32_t m_account;
    mutable std::mutex m_mutex;
    World m_world;
    QSet<QByteArray> m_sessions;
    QByteArray m_lastSession;
    QByteArray m_lastKey;
    std::deque<Clock::time_point> m_battles;
    struct Credit {
        int gameId = 0;
        bool claimed = false;
    };
    std::map<int, Credit> m_credits;
    bool m_failNextAward = false;
    int m_refuseLogins = 0;
    LoginNotice m_loginNotice = LoginNotice::None;
};

// Random letters and digits.
QByteArray RandomToken(int length);

} // namespace xy::sim::detail
