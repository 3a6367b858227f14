#pragma once

// What the simulator knows across connections: each account's world, the web sign-in and the keys
// that login2 issued, the battles fought (for the over-use rule) and the open credit cycles. Used
// on the simulator's thread; the facade reads it from other threads, so every access takes the
// lock.
//
// Accounts: with options.accounts == 0 the one account options.account; with N > 0 the accounts
// 100001 … 100000+N, all with options.password. Each has a world of its own (a copy of the
// starting world), its own last login key, its own over-use window and its own count of ended
// battles. Scripted refusals, award failures and the login notice hold for all accounts.

#include "sim/sim_types.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <map>
#include <mutex>

namespace xy::sim::detail {

class State {
public:
    static constexpr std::uint32_t kFirstManyAccount = 100001;

    explicit State(const SimulatorOptions& options, World world);

    const SimulatorOptions& Options() const { return m_options; }
    // The first account (the only one unless options.accounts > 0).
    std::uint32_t Account() const { return m_order.front(); }
    std::vector<std::uint32_t> Accounts() const { return m_order; }
    bool HasAccount(std::uint32_t account) const;
    // The account of a decimal account text, nothing when it is none of the simulator's.
    std::optional<std::uint32_t> AccountOf(const QString& number) const;

    // Runs f with the account's world under the lock (an unknown account: the first one's).
    template <typename F> auto WithWorld(std::uint32_t account, F&& f) {
        std::lock_guard lock(m_mutex);
        return f(Find(account).world);
    }
    World WorldCopy(std::uint32_t account) const;
    // Every account's world becomes this one.
    void SetWorld(const World& world);

    // Web sign-in of an account: a new session cookie value.
    QByteArray SignIn(std::uint32_t account);
    // Every cookie value the web side has set, in order (the secrets a test looks for in logs).
    QList<QByteArray> CookieValuesSet() const;
    void NoteCookieSet(const QByteArray& value);
    // Whether the game is closed now: the options' closed time or the test's own.
    bool GameClosed() const;
    // A test's closed game: true or false overrides the options; nullopt gives them back.
    void SetGameClosed(std::optional<bool> closed);
    // The account a session cookie belongs to, nothing when it is no session.
    std::optional<std::uint32_t> SessionAccount(const QByteArray& cookieValue) const;
    QByteArray LastSession() const;
    // The account the automatic sign-in of the next login page uses: the next one not signed in
    // yet, in order, starting again at the first after the last.
    std::uint32_t NextAutoSignInAccount();
    // login2: a new key (64 letters and digits) that replaces the account's previous one.
    QByteArray IssueKey(std::uint32_t account);
    QByteArray LastKey(std::uint32_t account) const;

    // Over-use rule, per account: true when this battle request must be answered with the notice;
    // otherwise the battle counts.
    bool OveruseOrCount(std::uint32_t account, Clock::time_point now);
    // Counts an ended battle of the account; returns the account's count so far.
    int CountBattleEnded(std::uint32_t account);
    int BattlesEnded(std::uint32_t account) const;

    // Credit cycles, by zone connection.
    void OpenCredit(int connection, std::uint32_t account, int gameId);
    void CloseCredit(int connection);
    void DropConnection(int connection);
    // Claims the award of an open, unclaimed cycle of this game on one of the account's
    // connections; false when there is none.
    bool ClaimCredit(std::uint32_t account, int gameId);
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
    struct AccountData {
        World world;
        QByteArray lastKey;
        std::deque<Clock::time_point> battles; // within the over-use window
        int battlesEnded = 0;
        bool signedIn = false;
    };
    AccountData& Find(std::uint32_t account);
    const AccountData& Find(std::uint32_t account) const;

    const SimulatorOptions m_options;
    std::vector<std::uint32_t> m_order;
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, AccountData> m_accounts;
    struct Session {
        std::uint32_t account = 0;
        Clock::time_point signedIn;
    };
    QHash<QByteArray, Session> m_sessions;
    QList<QByteArray> m_cookiesSet;
    Clock::time_point m_started = Clock::now();
    std::optional<bool> m_closedByTest;
    QByteArray m_lastSession;
    std::size_t m_autoCursor = 0;
    struct Credit {
        std::uint32_t account = 0;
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
