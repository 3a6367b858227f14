/*
 * Keeps what the simulator must remember between requests and connections: a record per account,
 * plus web sessions, credit cycles and switches that tests set. A web sign-in creates a session,
 * the session leads back to its account, that account is issued a login key, and an open credit
 * cycle can then be claimed once. The account list and the map's keys are fixed by the constructor
 * and read without the lock, while the data that changes is guarded by one mutex. That mutex is
 * not recursive, so a method holding it must not call another one that locks.
 */
#include "sim/state.h"

#include "sim/messages.h"

#include <QRandomGenerator>

#include <algorithm>

#include <utility>

namespace xy::sim::detail {

QByteArray RandomToken(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray token;
    token.reserve(length);
    for (int i = 0; i < length; ++i) {
        // sizeof counts the terminating NUL, so one is taken off: 63 - 1 = 62, and bounded(62)
        // yields an index from 0 to 61.
        token.append(
            alphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof(alphabet) - 1))]);
    }
    return token;
}

// Either branch puts at least one account into m_order, and the loop then creates its map entry.
// Account() and the fallback in Find() rely on neither container being empty.
State::State(const SimulatorOptions& options, World world)
    : m_options(options), m_loginNotice(options.loginNotice) {
    if (options.accounts > 0) {
        for (int i = 0; i < options.accounts; ++i) {
            m_order.push_back(kFirstManyAccount + static_cast<std::uint32_t>(i));
        }
    } else {
        m_order.push_back(SessionPrefixOf(options.account));
    }
    for (std::uint32_t account : m_order) {
        m_accounts[account].world = world;
    }
}

// An unknown account falls back to the entry with the lowest number instead of failing. Callers
// must hold m_mutex, because the reference points into shared data; Find() does not lock by
// itself.
State::AccountData& State::Find(std::uint32_t account) {
    const auto it = m_accounts.find(account);
    return it != m_accounts.end() ? it->second : m_accounts.begin()->second;
}

const State::AccountData& State::Find(std::uint32_t account) const {
    const auto it = m_accounts.find(account);
    return it != m_accounts.end() ? it->second : m_accounts.begin()->second;
}

bool State::HasAccount(std::uint32_t account) const {
    return m_accounts.count(account) > 0; // the set of accounts never changes
}

// With a single account the text must equal the option exactly. With many, the number is turned
// back into text and compared, so "0100001" parses to 100001 but is still refused.
std::optional<std::uint32_t> State::AccountOf(const QString& number) const {
    if (m_options.accounts <= 0) {
        return number == m_options.account ? std::optional(Account()) : std::nullopt;
    }
    bool ok = false;
    const uint value = number.toUInt(&ok, 10);
    return ok && HasAccount(value) && QString::number(value) == number ? std::optional(value)
                                                                       : std::nullopt;
}

World State::WorldCopy(std::uint32_t account) const {
    std::lock_guard lock(m_mutex);
    return Find(account).world;
}

void State::SetWorld(const World& world) {
    std::lock_guard lock(m_mutex);
    for (auto& [account, data] : m_accounts) {
        data.world = world;
    }
}

// Adds a session without removing the account's earlier ones, so several cookies can lead to the
// same account. The signedIn flag steers NextAutoSignInAccount() to accounts not used yet.
QByteArray State::SignIn(std::uint32_t account) {
    std::lock_guard lock(m_mutex);
    m_lastSession = RandomToken(32);
    m_sessions.insert(m_lastSession, Session{account, Clock::now()});
    Find(account).signedIn = true;
    return m_lastSession;
}

std::optional<std::uint32_t> State::SessionAccount(const QByteArray& cookieValue) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.constFind(cookieValue);
    if (cookieValue.isEmpty() || it == m_sessions.constEnd()) {
        return std::nullopt;
    }
    // A lifetime of 0 or less means no expiry. With 60, a session is accepted at 59 seconds and
    // refused from exactly 60; its entry stays in the hash.
    if (m_options.sessionLifetimeSeconds > 0 &&
        Clock::now() - it->signedIn >= std::chrono::seconds(m_options.sessionLifetimeSeconds)) {
        return std::nullopt;
    }
    return it->account;
}

QList<QByteArray> State::CookieValuesSet() const {
    std::lock_guard lock(m_mutex);
    return m_cookiesSet;
}

void State::NoteCookieSet(const QByteArray& value) {
    std::lock_guard lock(m_mutex);
    m_cookiesSet.append(value);
}

bool State::GameClosed() const {
    std::lock_guard lock(m_mutex);
    // The test's override comes first, so a stored false opens the game even during the options'
    // closed times.
    if (m_closedByTest) {
        return *m_closedByTest;
    }
    if (m_options.closedForSeconds > 0 &&
        Clock::now() - m_started < std::chrono::seconds(m_options.closedForSeconds)) {
        return true;
    }
    if (m_options.closedBetween) {
        const QTime now = QTime::currentTime();
        const auto [from, to] = *m_options.closedBetween;
        // The start is included and the end is not. When from is later than to, the range crosses
        // midnight: 22:00 to 06:00 is closed at 23:00 and at 05:59, open at 06:00. Equal times
        // close nothing.
        return from <= to ? (now >= from && now < to) : (now >= from || now < to);
    }
    return false;
}

void State::SetGameClosed(std::optional<bool> closed) {
    std::lock_guard lock(m_mutex);
    m_closedByTest = closed;
}

QByteArray State::LastSession() const {
    std::lock_guard lock(m_mutex);
    return m_lastSession;
}

// The cursor moves on at hand-out, not at sign-in, so two pages loaded before either form is sent
// get different accounts: with three accounts and the cursor at 0, the first gets 100001 and the
// second 100002.
std::uint32_t State::NextAutoSignInAccount() {
    std::lock_guard lock(m_mutex);
    const std::size_t count = m_order.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t index = (m_autoCursor + step) % count;
        if (!m_accounts[m_order[index]].signedIn) {
            m_autoCursor = index + 1;
            return m_order[index];
        }
    }
    // All signed in: round again from where the last one was handed out.
    const std::size_t index = m_autoCursor % count;
    m_autoCursor = index + 1;
    return m_order[index];
}

QByteArray State::IssueKey(std::uint32_t account) {
    std::lock_guard lock(m_mutex);
    // 64 bytes: with the two bytes of the zone login field the login packet's payload is exactly
    // the 66 bytes its fixed length field says.
    AccountData& data = Find(account);
    data.lastKey = RandomToken(64);
    return data.lastKey;
}

// Unlike Find(), an unknown account gives an empty key here, not the first account's.
QByteArray State::LastKey(std::uint32_t account) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_accounts.find(account);
    return it != m_accounts.end() ? it->second.lastKey : QByteArray();
}

bool State::OveruseOrCount(std::uint32_t account, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    if (m_options.overuseBattles <= 0) {
        return false;
    }
    std::deque<Clock::time_point>& battles = Find(account).battles;
    const auto window = std::chrono::seconds(std::max(0, m_options.overuseWindowSeconds));
    // Only entries strictly older than the window go. With a limit of 2 and a window of 60 s,
    // battles at 0 and 10 block a request at 60; just after 60 the first one drops out and a
    // request counts again.
    while (!battles.empty() && now - battles.front() > window) {
        battles.pop_front();
    }
    // A refused request is not added to the queue, so repeated attempts do not prolong the block.
    if (static_cast<int>(battles.size()) >= m_options.overuseBattles) {
        return true;
    }
    battles.push_back(now);
    return false;
}

int State::CountBattleEnded(std::uint32_t account) {
    std::lock_guard lock(m_mutex);
    return ++Find(account).battlesEnded;
}

int State::BattlesEnded(std::uint32_t account) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_accounts.find(account);
    return it != m_accounts.end() ? it->second.battlesEnded : 0;
}

void State::OpenCredit(int connection, std::uint32_t account, int gameId) {
    std::lock_guard lock(m_mutex);
    // Replaces any earlier cycle on this connection, which also makes the award claimable again.
    m_credits[connection] = {account, gameId, false};
}

void State::CloseCredit(int connection) {
    std::lock_guard lock(m_mutex);
    m_credits.erase(connection);
}

void State::DropConnection(int connection) {
    // Takes no lock of its own, since CloseCredit() locks the same mutex.
    CloseCredit(connection);
}

bool State::ClaimCredit(std::uint32_t account, int gameId) {
    std::lock_guard lock(m_mutex);
    for (auto& [connection, credit] : m_credits) {
        if (credit.account == account && credit.gameId == gameId && !credit.claimed) {
            // The cycle stays in the map but is marked, so a second claim fails until OpenCredit()
            // starts a new one.
            credit.claimed = true;
            return true;
        }
    }
    return false;
}

void State::FailNextAward() {
    std::lock_guard lock(m_mutex);
    m_failNextAward = true;
}

bool State::TakeAwardFailure() {
    std::lock_guard lock(m_mutex);
    // Reads and clears the flag in one locked step, so one arming fails one award call.
    return std::exchange(m_failNextAward, false);
}

void State::RefuseNextLogins(int count) {
    std::lock_guard lock(m_mutex);
    // Sets the count rather than adding to it; 0 or a negative number cancels refusals still
    // pending.
    m_refuseLogins = std::max(0, count);
}

bool State::TakeLoginRefusal() {
    std::lock_guard lock(m_mutex);
    if (m_refuseLogins <= 0)
        return false;
    --m_refuseLogins;
    return true;
}

void State::ExpireSessions() {
    std::lock_guard lock(m_mutex);
    // The accounts' signedIn flags and login keys are left as they are; only the cookies stop
    // leading to an account.
    m_sessions.clear();
}

void State::SetLoginNotice(LoginNotice notice) {
    std::lock_guard lock(m_mutex);
    m_loginNotice = notice;
}

LoginNotice State::CurrentLoginNotice() const {
    std::lock_guard lock(m_mutex);
    return m_loginNotice;
}

} // namespace xy::sim::detail
